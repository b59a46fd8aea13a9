#include "ui/shell/program_commands.h"

#include "core/base/error.h"
#include "core/base/program_state.h"
#include "core/capture/journal_recorder.h"
#include "core/capture/joystick_capture.h"
#include "core/shell/program_settings.h"
#include "core/storage/memory_usage.h"
#include "platform/user_dialogs.h"
#include "ui/capture/joystick_poller.h"
#include "ui/capture/joystick_test_area.h"
#include "ui/common/app_context.h"
#include "ui/shell/about_box.h"
#include "ui/shell/client_connect_window.h"
#include "ui/shell/document_opener.h"
#include "ui/shell/main_window.h"
#include "ui/shell/settings_window.h"
#include "ui/system/local_settings_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLayout>
#include <QTimer>

namespace gestalo::ui {

namespace {

void bringUp(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

ProgramCommands::ProgramCommands(AppContext& context, MainWindow& frame, core::SelfCapturer& selfCapturer)
    : QObject(&frame)
    , m_context(context)
    , m_frame(frame)
{
    m_settingsWindow = new SettingsWindow(
        context, core::defaultSettingsPath(QCoreApplication::applicationDirPath().toStdString()), &frame);
    auto* loadSettings = new QTimer(&frame);
    loadSettings->setObjectName("TimerLoadDefaultSettings");
    loadSettings->setSingleShot(true);
    loadSettings->setInterval(2500);
    connect(loadSettings, &QTimer::timeout, m_settingsWindow, &SettingsWindow::LoadDefaultSettings);
    loadSettings->start();
    createJoystickCapture(selfCapturer);
}

// The poller feeds the joystick capturer: it goes first.
ProgramCommands::~ProgramCommands() { delete m_joystickPoller; }

void ProgramCommands::showMemoryUsage()
{
    try {
        m_context.dialogs.showMessage(core::memoryUsedText(core::CurrentMemoryUsage()));
    } catch (const core::Error& error) {
        m_context.dialogs.showMessage(error.what());
    }
}

void ProgramCommands::openServerConnection()
{
    if (!m_clientConnectWindow)
        m_clientConnectWindow = new ClientConnectWindow(m_context.dialogs, &m_frame);
    bringUp(*m_clientConnectWindow);
}

void ProgramCommands::exitProgram() { m_frame.close(); }

void ProgramCommands::showProgramSettings() { bringUp(*m_settingsWindow); }

void ProgramCommands::setLocalSettingsWindow(LocalSettingsWindow* window)
{
    m_localSettings = window;
    m_frame.action("Captionsettings1")->setEnabled(window != nullptr);
}

void ProgramCommands::showLocalSettings()
{
    if (m_localSettings)
        bringUp(*m_localSettings);
}

void ProgramCommands::openHelpFiles()
{
    openDocument(QDir(QCoreApplication::applicationDirPath()).filePath("Gestalo-GUI.pdf"), m_context.dialogs);
}

void ProgramCommands::openVideoTutorial()
{
    openDocument(QDir(QCoreApplication::applicationDirPath()).filePath("Gestalo-GUI.mp4"), m_context.dialogs);
}

void ProgramCommands::showAbout()
{
    AboutBox box(&m_frame);
    box.exec();
}

void ProgramCommands::createJoystickCapture(core::SelfCapturer& selfCapturer)
{
    m_joystickCapturer = std::make_unique<core::JoystickCapturer>(
        m_context.state,
        [this] {
            core::JournalRecorder* recorder = m_frame.recorder();
            return recorder ? recorder->target() : std::optional<core::RecordingTarget>();
        },
        selfCapturer, core::JoystickCapturePlatform { m_context.grabber, m_context.clock });
    m_joystickCapturer->setDelayShots([this] {
        if (core::JournalRecorder* recorder = m_frame.recorder())
            recorder->restartDelayShots();
    });
    m_joystickTestArea = new JoystickTestArea;
    m_settingsWindow->joystickTestGroup()->layout()->addWidget(m_joystickTestArea);
    m_joystickTestArea->setCaptureEnabled(m_context.state.iCaptureJoyStick == 1);
    connect(m_settingsWindow, &SettingsWindow::joystickCaptureChanged, m_joystickTestArea,
        &JoystickTestArea::setCaptureEnabled);
    m_joystickCapturer->setOnViewChanged([this] { m_joystickTestArea->showView(m_joystickCapturer->view()); });
}

void ProgramCommands::setJoystickSource(platform::JoystickSource* source)
{
    delete m_joystickPoller;
    m_joystickPoller = nullptr;
    if (!source)
        return;
    m_joystickPoller = new JoystickPoller(*source, *m_joystickCapturer, &m_frame);
    connect(
        m_joystickPoller, &JoystickPoller::presenceChanged, m_joystickTestArea, &JoystickTestArea::setJoystickPresent);
    // Read from two seconds after start on, once the windows are up.
    QTimer::singleShot(2000, m_joystickPoller, &JoystickPoller::activate);
}

} // namespace gestalo::ui
