// The main window's storyboard commands.

#include "ui/shell/main_window.h"

#include "core/base/program_state.h"
#include "ui/capture/capture_area_form.h"
#include "ui/common/app_context.h"
#include "ui/editor/capture_window.h"
#include "ui/visual/storyboard_window.h"

#include <QAction>

namespace gestalo::ui {

void MainWindow::createStoryboard()
{
    // Without a parent: a window manager would minimize a window that
    // belongs to the main window together with it.
    m_storyboard = new StoryboardWindow(m_context);
    m_storyboard->setWindowIcon(windowIcon());
}

void MainWindow::Play1Click()
{
    CaptureWindow* window = activeCaptureWindow();
    if (!CheckOpenFile() || !window || m_storyboard->isVisible())
        return;
    m_storyboard->start(window->session());
    // The slides point into the capture: they go with its window.
    const QMetaObject::Connection gone = connect(window, &QObject::destroyed, m_storyboard, [this] {
        m_storyboard->forgetCapture();
        m_storyboard->reject();
    });
    if (m_captureAreaForm && m_captureAreaForm->isVisible())
        m_captureAreaForm->showMinimized();
    showMinimized();
    m_storyboard->exec();
    disconnect(gone);
    m_storyboard->forgetCapture();
    // FormClose: the main window comes back; the capture-area form stays minimized.
    showMaximizedOnScreen();
    activateWindow();
    raise();
}

void MainWindow::ToolButtonStepClick()
{
    m_context.state.StepByStep = !m_context.state.StepByStep;
    if (QAction* button = action("ToolButtonStep"))
        button->setChecked(m_context.state.StepByStep);
}

} // namespace gestalo::ui
