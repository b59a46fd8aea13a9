// The main window's self-capture commands.

#include "ui/shell/main_window.h"

#include "core/capture/self_capture.h"
#include "core/shell/program_state.h"
#include "ui/capture/self_capture_filter.h"
#include "ui/capture/tray_icon.h"
#include "ui/editor/capture_window.h"
#include "ui/shell/app_context.h"

namespace gestalo::ui {

void MainWindow::createSelfCapture()
{
    m_selfCapturer = std::make_unique<core::SelfCapturer>(m_context.state, m_context.bitmapList, *m_tray,
        core::SelfCapturePlatform { m_context.grabber, m_context.clock, m_context.dialogs });
    m_selfCaptureFilter = new SelfCaptureFilter(*m_selfCapturer, m_context.state.SelfCapture, this);
    connect(m_tray, &TrayIcon::stopLocalHookRequested, this, &MainWindow::StopLocalHookSelf1Click);
}

void MainWindow::SelfCapture1Click()
{
    const QRect frame = frameGeometry();
    m_selfCapturer->SelfCapture1Click(
        core::Rect { frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height() });
}

void MainWindow::StopSelfCapture1Click()
{
    if (!m_selfCapturer->StopSelfCapture1Click())
        return;
    // A new window whatever is open: the records are the operator's work.
    auto* window = new CaptureWindow(m_context);
    core::Capture& target = window->capture();
    const core::Capture& stores = m_selfCapturer->stores();
    target.setSimulationLines(stores.simulationLines());
    target.setActivityLines(stores.MemoActivity());
    for (int i = 0; i < stores.eventTree().childCount(); ++i)
        target.appendEventNode(stores.eventTree().child(i).clone());
    addCaptureWindow(window);
    window->UpDateChart();
    MySystemCheck();
}

void MainWindow::StopLocalHookSelf1Click() { m_selfCapturer->StopLocalHookSelf1Click(); }

} // namespace gestalo::ui
