#pragma once

#include "core/capture/recorder_host.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include <memory>

#include <string>
#include <vector>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class QToolButton;
class QTimer;

namespace gestalo::core {
class CaptureSession;
struct ProjectPaths;
class JoystickCapturer;
class JournalRecorder;
class SelfCapturer;
} // namespace gestalo::core
namespace gestalo::platform {
class JoystickSource;
class SystemInfo;
} // namespace gestalo::platform

namespace gestalo::ui {

struct AppContext;
class AboutBox;
class CaptureAreaForm;
class CaptureWindow;
class ClientConnectWindow;
class JoystickPoller;
class JoystickTestArea;
class SelfCaptureFilter;
class HotAreaCommands;
class WarningDialog;
class LogViewer;
class SettingsWindow;
class SavingProgressDialog;
class OpeningProgressDialog;
class RecoveryOffer;
class TrayIcon;
class LocalSettingsWindow;
class BigChartWindow;
class StoryboardWindow;

// The program's frame: a multiple-document area holding the capture window
// and the other child windows, menus, tool bars and a one-panel status bar.
// It is also what the recorder sees of the windows.
class MainWindow : public QMainWindow, public core::RecorderHost {
    Q_OBJECT
public:
    MainWindow(AppContext& context, platform::SystemInfo& systemInfo, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The recorder is made after the window, which it reports to.
    void setRecorder(core::JournalRecorder* recorder);
    TrayIcon& tray() { return *m_tray; }
    CaptureAreaForm* captureAreaForm() const { return m_captureAreaForm; }
    WarningDialog* warningDialog() const { return m_warningDialog; }

    // Maximized, also where no window manager honours the request.
    void showMaximizedOnScreen();

    QMdiArea* mdiArea() const { return m_mdiArea; }
    void setStatusPanelText(const QString& text);
    QString statusPanelText() const;
    // A menu or tool-bar command by object name ("New1", "Close1", ...).
    QAction* action(const QString& name) const;
    QToolBar* toolBar(const QString& name) const;

    // The capture window that is current in the document area, if any.
    CaptureWindow* activeCaptureWindow() const;
    QList<CaptureWindow*> captureWindows() const;
    // The global recording hook is installed.
    bool isRecording() const;
    // The pointer is held inside a capture area.
    bool isPointerConfined() const;
    // A capture window is open.
    bool CheckOpenFile() const;

    // Commands.
    void MySystemCheck();
    void New1Click();
    void Close1Click();
    void Exit1Click();
    void Cascade1Click();
    void Horizontally1Click();
    void Vertical1Click();
    void Minimiseall1Click();
    void MemoryUsage1Click();
    // Program > Connect to Server: one window, kept with its connections.
    void ConnecttoServer1Click();
    ClientConnectWindow* clientConnectWindow() const { return m_clientConnectWindow; }
    // Capture > Begin Self Capture, Pause Self Capture (hands the records to
    // a new capture window), tray > Stop Local Hook (Self).
    void SelfCapture1Click();
    void StopSelfCapture1Click();
    void StopLocalHookSelf1Click();
    core::SelfCapturer& selfCapturer() { return *m_selfCapturer; }
    // The joystick read for joystick capture, from 2 s on; none leaves it out.
    void setJoystickSource(platform::JoystickSource* source);
    core::JoystickCapturer& joystickCapturer() { return *m_joystickCapturer; }
    JoystickPoller* joystickPoller() const { return m_joystickPoller; }
    JoystickTestArea* joystickTestArea() const { return m_joystickTestArea; }
    void Helpfiles1Click();
    void VideoTutorial1Click();
    void About1Click();
    // Editing commands of the active capture window.
    void Undo1Click();
    void Redo1Click();
    // Projects. Save as... asks for a new folder; Save writes the capture
    // into its own folder (asking for one when it has none). True when saved.
    void Save1Click();
    void TimerSaveTimer();
    bool SaveClick();
    void Save2Click();
    bool save(CaptureWindow& window);
    bool saveAs(CaptureWindow& window);
    bool SaveAll(const QString& chosenPath);
    // Saves into the folder typed for it; one that holds another project is
    // replaced once the operator agrees, one that holds other files refused.
    bool SaveAll(CaptureWindow& window, const QString& chosenPath);
    void Open1Click();
    // Interactive: refuses while a capture is open and shows the opening
    // dialog. CommandLine: replaces an open capture, without the dialog.
    enum class ProjectOpening { Interactive, CommandLine };
    // Opens the project whose simulation document is xmlPath into a new
    // capture window; false (with the reason shown) when it could not.
    bool openProject(const QString& xmlPath, ProjectOpening opening = ProjectOpening::Interactive);
    // Closes every capture window; one holding work that is not on disk
    // asks first. False when a window stayed open.
    bool closeCaptureWindows();
    // The activity chart of a capture window, larger and zoomable; clicks
    // on its bars select events of that window.
    void showBigChart(CaptureWindow& window);
    BigChartWindow* bigChartWindow() const { return m_bigChart; }
    SavingProgressDialog* savingDialog() const { return m_savingDialog; }
    OpeningProgressDialog* openingDialog() const { return m_openingDialog; }

    // Command line, read once about a second after start-up.
    void setStartupArguments(std::vector<std::string> arguments);
    void TimerParamTimer();
    // Offers the recordings earlier runs left unsaved; one may come back as
    // a capture window, as if its recording had just stopped.
    void recoverInterrupted();
    RecoveryOffer* recoveryOffer() const { return m_recoveryOffer; }
    CaptureWindow* OpenParam(const QString& projectFile);
    void EditParam(const QString& projectFile, const std::string& taskModelFile);
    void CaptureParam(int x, int y, int width, int height);
    void Logfileviewer1Click();
    void Settings2Click();
    void TimerLoadDefaultSettingsTimer();
    SettingsWindow* settingsWindow() const { return m_settingsWindow; }
    // The local settings window is made by the owner of the desktop settings.
    void setLocalSettingsWindow(LocalSettingsWindow* window);
    LocalSettingsWindow* localSettingsWindow() const { return m_localSettings; }
    void Captionsettings1Click();
    void Finalize1Click();
    // "Drag Enable" of the Editor tool bar and of the Editor menu; only the
    // menu item sets its own check mark.
    void ToolButtonDragEnableClick();
    void DragEnable1Click();
    // The Editor menu's hot-area items: "Set H.Area" and "Delete H.Area" on
    // the active zoom window, and the "Set Color" choice.
    void SetHotArea1Click();
    void DeleteHotArea1Click();
    void SetColorforHotArea1Click();
    // "Load Task Model" of the Editor tool bar and Editor > Open Task Model
    // (Enpty Scenario): into the active capture window, from its Edit page.
    void ToolButton5Click();
    void OpenTaskModel1Click();
    // "Save Task Model" and Editor > Save Simulation File (Processed Scenario).
    void ToolButtonSaveTaskClick();
    void SaveSimulationFileEmptyScenario1Click();
    LogViewer* logViewer() const { return m_logViewer; }

    HotAreaCommands& hotAreaCommands() const { return *m_hotAreas; }

    // Capture > StoryBoarding (Ctrl+P) and the play buttons: the open
    // capture as a modal slide show over its capture area.
    void Play1Click();
    StoryboardWindow* storyboardWindow() const { return m_storyboard; }
    // "Step by Step" of the Player tool bar: toggles StepByStep.
    void ToolButtonStepClick();

    // Shows a capture window in the document area.
    QMdiSubWindow* addCaptureWindow(CaptureWindow* window);

    // The capture of the active capture window; null when none is open.
    core::Capture* activeCapture();
    // The capture window showing capture, if any.
    CaptureWindow* windowOf(const core::Capture& capture) const;

    // core::RecorderHost
    void showMainWindowMaximized() override;
    void bringMainWindowToFront() override;
    void closeCaptureAreaForm() override;
    void setStatusPanelText(const std::string& text) override;
    void startProjectSave(core::Capture& capture) override;
    bool selfCaptureRunning() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMenus();
    void createToolBars();
    void createCaptureAreaForm();
    void createEditorCommands();
    // The Editor menu and tool bar follow the window's Edit page and its
    // drag switch-off.
    void connectEditorCommands(CaptureWindow* window);
    void UpDateDragEnables();
    void hideEditorCommands();
    // The Editor menu holds the active capture window's own commands.
    void followActiveCaptureWindow();
    void createProjectWindows();
    void createStoryboard();
    void armStartupTimer();
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut,
        void (MainWindow::*handler)());
    // The first menu item carrying the key's shortcut, visible or not.
    bool dispatchShortcut(QKeyEvent* event);
    void tile(Qt::Orientation columnsOrRows);
    void forgetFillingDocumentArea();
    // Capture windows that fill the document area take its whole size again.
    void fillDocumentArea();
    // Property of a sub-window that follows the size of the document area.
    static constexpr const char* kFillsDocumentArea = "fillsDocumentArea";
    // Save / Discard / Cancel for a modified capture; true when it may close.
    bool confirmCaptureClose(CaptureWindow& window);
    // Quiet: only a failure is reported (the task-model save says its own result).
    enum class SaveReport { Always, FailureOnly };
    bool saveInto(CaptureWindow& window, const core::ProjectPaths& paths, SaveReport report = SaveReport::Always);
    void removeHook();
    // A message for the operator; while the command line is carried out it
    // goes to standard error as well, for the program that started us.
    void report(const std::string& text);

    AppContext& m_context;
    platform::SystemInfo& m_systemInfo;
    core::JournalRecorder* m_recorder = nullptr;
    QMdiArea* m_mdiArea = nullptr;
    QLabel* m_statusPanel = nullptr;
    TrayIcon* m_tray = nullptr;
    CaptureAreaForm* m_captureAreaForm = nullptr;
    WarningDialog* m_warningDialog = nullptr;
    ClientConnectWindow* m_clientConnectWindow = nullptr;
    std::unique_ptr<core::SelfCapturer> m_selfCapturer;
    // What a running self capture records into, until it is handed to a window.
    std::unique_ptr<core::CaptureSession> m_selfSession;
    SelfCaptureFilter* m_selfCaptureFilter = nullptr;
    void createSelfCapture();
    std::unique_ptr<core::JoystickCapturer> m_joystickCapturer;
    JoystickPoller* m_joystickPoller = nullptr;
    JoystickTestArea* m_joystickTestArea = nullptr;
    void createJoystickCapture();
    SavingProgressDialog* m_savingDialog = nullptr;
    LogViewer* m_logViewer = nullptr;
    SettingsWindow* m_settingsWindow = nullptr;
    QTimer* m_timerParam = nullptr;
    std::vector<std::string> m_startupArguments;
    bool m_echoToStandardError = false;
    LocalSettingsWindow* m_localSettings = nullptr;
    OpeningProgressDialog* m_openingDialog = nullptr;
    BigChartWindow* m_bigChart = nullptr;
    QPointer<CaptureWindow> m_bigChartOf;
    RecoveryOffer* m_recoveryOffer = nullptr;
    QMap<QString, QAction*> m_actions;
    QMap<QString, QToolBar*> m_toolBars;
    QMenu* m_thumbsMenu = nullptr;
    QMenu* m_editorMenu = nullptr;
    QMenu* m_flagsMenu = nullptr;
    QPointer<CaptureWindow> m_editorCommandsOf;
    // The capture New opened for the next recording.
    QPointer<CaptureWindow> m_recordingWindow;
    HotAreaCommands* m_hotAreas = nullptr;
    StoryboardWindow* m_storyboard = nullptr;
    qint64 m_quietUntilMs = 0; // no system check on the activation a message box causes
};

} // namespace gestalo::ui
