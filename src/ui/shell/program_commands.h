#pragma once

// The Program, View and Help menus' commands: memory usage, the server
// connection window, exit, the settings windows, help files and the about
// box; and the joystick capture whose test area sits in the settings window.

#include <QObject>

#include <memory>

class QWidget;

namespace gestalo::core {
class JoystickCapturer;
class SelfCapturer;
} // namespace gestalo::core
namespace gestalo::platform {
class JoystickSource;
}

namespace gestalo::ui {

struct AppContext;
class ClientConnectWindow;
class JoystickPoller;
class JoystickTestArea;
class LocalSettingsWindow;
class MainWindow;
class SettingsWindow;

class ProgramCommands final : public QObject {
    Q_OBJECT
public:
    ProgramCommands(AppContext& context, MainWindow& frame, core::SelfCapturer& selfCapturer);
    ~ProgramCommands() override;

    void showMemoryUsage();
    // One window, kept with its connections.
    void openServerConnection();
    void exitProgram();
    void showProgramSettings();
    void showLocalSettings();
    void openHelpFiles();
    void openVideoTutorial();
    void showAbout();

    SettingsWindow* settingsWindow() const { return m_settingsWindow; }
    ClientConnectWindow* clientConnectWindow() const { return m_clientConnectWindow; }
    // Made by the owner of the desktop settings; none keeps its item disabled.
    void setLocalSettingsWindow(LocalSettingsWindow* window);
    LocalSettingsWindow* localSettingsWindow() const { return m_localSettings; }

    // The joystick read for joystick capture, from 2 s on; none leaves it out.
    void setJoystickSource(platform::JoystickSource* source);
    core::JoystickCapturer& joystickCapturer() { return *m_joystickCapturer; }
    JoystickPoller* joystickPoller() const { return m_joystickPoller; }
    JoystickTestArea* joystickTestArea() const { return m_joystickTestArea; }

private:
    void createJoystickCapture(core::SelfCapturer& selfCapturer);

    AppContext& m_context;
    MainWindow& m_frame;
    SettingsWindow* m_settingsWindow = nullptr;
    LocalSettingsWindow* m_localSettings = nullptr;
    ClientConnectWindow* m_clientConnectWindow = nullptr;
    std::unique_ptr<core::JoystickCapturer> m_joystickCapturer;
    JoystickPoller* m_joystickPoller = nullptr;
    JoystickTestArea* m_joystickTestArea = nullptr;
};

} // namespace gestalo::ui
