// The main window's self-capture commands.

#include "ui/shell/main_window.h"

#include "core/base/program_state.h"
#include "core/capture/self_capture.h"
#include "ui/capture/self_capture_filter.h"
#include "ui/capture/tray_icon.h"
#include "ui/common/app_context.h"
#include "ui/editor/capture_window.h"

namespace gestalo::ui {

void MainWindow::createSelfCapture()
{
    m_selfCapturer = std::make_unique<core::SelfCapturer>(
        m_context.state, *m_tray, core::SelfCapturePlatform { m_context.grabber, m_context.clock, m_context.dialogs });
    m_selfCaptureFilter = new SelfCaptureFilter(*m_selfCapturer, m_context.state.SelfCapture, this);
    connect(m_tray, &TrayIcon::stopLocalHookRequested, this, &MainWindow::StopLocalHookSelf1Click);
}

void MainWindow::SelfCapture1Click()
{
    const QRect frame = frameGeometry();
    // A session of its own: the self capture never touches an open capture's
    // pictures, event numbers or log.
    auto session = std::make_unique<core::CaptureSession>();
    if (m_selfCapturer->SelfCapture1Click(
            core::Rect { frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height() },
            session->recordingTarget()))
        m_selfSession = std::move(session);
}

void MainWindow::StopSelfCapture1Click()
{
    if (!m_selfCapturer->StopSelfCapture1Click())
        return;
    m_selfCapturer->forgetTarget();
    if (!m_selfSession)
        return;
    // A new window whatever is open: the records are the operator's work.
    m_selfSession->capture().notifyEventTreeReset();
    if (m_selfSession->capture().eventTree().hasChildren())
        m_selfSession->markModified();
    auto* window = new CaptureWindow(m_context, std::move(m_selfSession));
    addCaptureWindow(window);
    window->UpDateChart();
    MySystemCheck();
}

void MainWindow::StopLocalHookSelf1Click()
{
    m_selfCapturer->StopLocalHookSelf1Click();
    // Nothing of it is kept.
    m_selfCapturer->forgetTarget();
    m_selfSession.reset();
}

} // namespace gestalo::ui
