#include "ui/visual/storyboard_commands.h"

#include "core/base/program_state.h"
#include "ui/common/app_context.h"
#include "ui/visual/storyboard_window.h"

#include <QScreen>
#include <QWidget>

namespace gestalo::ui {

StoryboardCommands::StoryboardCommands(AppContext& context, QWidget& frame, std::function<Shown()> activeSession)
    : QObject(&frame)
    , m_context(context)
    , m_frame(frame)
    , m_activeSession(std::move(activeSession))
    // Without a parent: a window manager would minimize a window that
    // belongs to the main window together with it.
    , m_storyboard(new StoryboardWindow(context))
{
    m_storyboard->setWindowIcon(frame.windowIcon());
}

StoryboardCommands::~StoryboardCommands() { delete m_storyboard; }

void StoryboardCommands::playStoryboard()
{
    const Shown shown = m_activeSession();
    if (!shown.session || m_storyboard->isVisible())
        return;
    m_storyboard->start(*shown.session);
    // The slides point into the capture: they go with its window.
    const QMetaObject::Connection gone = connect(shown.owner, &QObject::destroyed, m_storyboard, [this] {
        m_storyboard->forgetCapture();
        m_storyboard->reject();
    });
    if (m_captureAreaForm && m_captureAreaForm->isVisible())
        m_captureAreaForm->showMinimized();
    m_frame.showMinimized();
    m_storyboard->exec();
    disconnect(gone);
    m_storyboard->forgetCapture();
    // The main window comes back; the capture-area form stays minimized.
    if (QScreen* screen = m_frame.screen())
        m_frame.setGeometry(screen->availableGeometry());
    m_frame.showMaximized();
    m_frame.activateWindow();
    m_frame.raise();
}

bool StoryboardCommands::toggleStepByStep()
{
    m_context.state.StepByStep = !m_context.state.StepByStep;
    return m_context.state.StepByStep;
}

} // namespace gestalo::ui
