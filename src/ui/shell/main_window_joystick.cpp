// The main window's joystick capture: the capturer, its polling and the test
// area on the settings window's "Joystick Events" page.

#include "ui/shell/main_window.h"

#include "core/base/program_state.h"
#include "core/capture/journal_recorder.h"
#include "core/capture/joystick_capture.h"
#include "ui/capture/joystick_poller.h"
#include "ui/capture/joystick_test_area.h"
#include "ui/common/app_context.h"
#include "ui/shell/settings_window.h"

#include <QGroupBox>
#include <QLayout>
#include <QTimer>

namespace gestalo::ui {

// Creates the joystick capturer from the recorder, self-capturer and platform services, and puts
// its test area on the settings window's Joystick page. setJoystickSource later adds a poller that
// feeds a source into that capturer, and each change of the capturer's view is drawn in the test
// area. This must run before setJoystickSource, which uses m_joystickCapturer and
// m_joystickTestArea.
void MainWindow::createJoystickCapture()
{
    // The target is asked for on each use. With no recorder the capturer gets an empty optional.
    m_joystickCapturer = std::make_unique<core::JoystickCapturer>(
        m_context.state, [this] { return m_recorder ? m_recorder->target() : std::optional<core::RecordingTarget>(); },
        *m_selfCapturer, core::JoystickCapturePlatform { m_context.grabber, m_context.clock });
    m_joystickCapturer->setDelayShots([this] {
        if (m_recorder)
            m_recorder->restartDelayShots();
    });
    m_joystickTestArea = new JoystickTestArea;
    m_settingsWindow->joystickTestGroup()->layout()->addWidget(m_joystickTestArea);
    // The test area follows iCaptureJoyStick == 1 at start and the settings window's signal
    // afterwards.
    m_joystickTestArea->setCaptureEnabled(m_context.state.iCaptureJoyStick == 1);
    connect(m_settingsWindow, &SettingsWindow::joystickCaptureChanged, m_joystickTestArea,
        &JoystickTestArea::setCaptureEnabled);
    m_joystickCapturer->setOnViewChanged([this] { m_joystickTestArea->showView(m_joystickCapturer->view()); });
}

void MainWindow::setJoystickSource(platform::JoystickSource* source)
{
    // Any earlier poller is deleted first. A null source leaves no poller at all.
    delete m_joystickPoller;
    m_joystickPoller = nullptr;
    if (!source)
        return;
    m_joystickPoller = new JoystickPoller(*source, *m_joystickCapturer, this);
    connect(
        m_joystickPoller, &JoystickPoller::presenceChanged, m_joystickTestArea, &JoystickTestArea::setJoystickPresent);
    // Read from two seconds after start on, once the windows are up.
    QTimer::singleShot(2000, m_joystickPoller, &JoystickPoller::activate);
}

} // namespace gestalo::ui
