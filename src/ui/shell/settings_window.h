#pragma once

#include <QDialog>

#include <filesystem>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace gestalo::core {
struct ProgramState;
}

namespace gestalo::ui {

struct AppContext;

// The program settings window: shows the recording switches, the snapshot
// settings and the default event flags, and changes them in the program
// state at once. Only "Save settings" writes them to the settings file.
// Created once at start and shown without blocking.
class SettingsWindow final : public QDialog {
    Q_OBJECT
public:
    SettingsWindow(AppContext& context, std::filesystem::path settingsFile, QWidget* parent = nullptr);

    const std::filesystem::path& settingsFile() const { return m_settingsFile; }

    // The start-up load: the file into the state, then the controls. A fault
    // is shown to the operator and leaves the state as it was.
    void LoadDefaultSettings();
    // Every control from the state; changes nothing in the state.
    void UpDateSettings();

    // Pages.
    QTabWidget* pages() const { return m_pages; }
    // Capture page.
    QSlider* compressionQualitySlider() const { return m_compressionQuality; }
    QLabel* compressionQualityLabel() const { return m_compressionQualityLabel; }
    QButtonGroup* outOfAreaChoice() const { return m_outOfAreaChoice; }
    QSpinBox* captureDelayBox() const { return m_captureDelay; }
    QSpinBox* capturesPerEventBox() const { return m_capturesPerEvent; }
    QButtonGroup* screenCaptureChoice() const { return m_screenCaptureChoice; }
    // Mouse/Keyboard Events page: which events are recorded.
    QCheckBox* recordKeyDownBox() const { return m_recordKeyDown; }
    QCheckBox* recordKeyUpBox() const { return m_recordKeyUp; }
    QCheckBox* recordLeftDownBox() const { return m_recordLeftDown; }
    QCheckBox* recordLeftUpBox() const { return m_recordLeftUp; }
    QCheckBox* recordRightDownBox() const { return m_recordRightDown; }
    QCheckBox* recordRightUpBox() const { return m_recordRightUp; }
    QCheckBox* recordMiddleDownBox() const { return m_recordMiddleDown; }
    QCheckBox* recordMiddleUpBox() const { return m_recordMiddleUp; }
    QCheckBox* recordMouseMoveBox() const { return m_recordMouseMove; }
    // Joystick Events page.
    QCheckBox* joystickCaptureBox() const { return m_joystickCapture; }
    QGroupBox* joystickEventsGroup() const { return m_joystickEvents; }
    QCheckBox* recordJoystickMoveBox() const { return m_recordJoystickMove; }
    QCheckBox* recordJoystickPrimaryBox() const { return m_recordJoystickPrimary; }
    QCheckBox* recordJoystickSecondaryBox() const { return m_recordJoystickSecondary; }
    QCheckBox* recordJoystickThirdBox() const { return m_recordJoystickThird; }
    QCheckBox* recordJoystickFourthBox() const { return m_recordJoystickFourth; }
    // Where the joystick test area (direction picture, sliders, lamps) goes.
    QGroupBox* joystickTestGroup() const { return m_joystickTestGroup; }
    // Flags page: the flags a new event of each source starts with.
    enum class FlagSource { Mouse, Keyboard, Joystick };
    enum class Flag { Immersion, Fail, Text, Validity };
    QComboBox* defaultFlagBox(FlagSource source, Flag flag) const
    {
        return m_flagBoxes[static_cast<int>(source) * 4 + static_cast<int>(flag)];
    }
    // Buttons.
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* closeButton() const { return m_closeButton; }

    void showCurrentSettings();
    // "Save settings".
    void onSaveClicked();
    // "Close": the changes stay in force, unsaved.
    void onCloseClicked();

signals:
    // "Capturer Enabled" as it now stands, after the operator ticks it, after
    // a load and when the window is shown; the joystick capturer follows it.
    void joystickCaptureChanged(bool enabled);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* createCapturePage();
    QWidget* createEventsPage();
    QWidget* createJoystickPage();
    QWidget* createFlagsPage();
    QWidget* createFlagsTab(const QString& source, const QStringList& immersion, const QStringList& fail,
        int firstCombo, const char* namePrefix);
    // A check box that sets variable to 1 or 0 as it is ticked.
    QCheckBox* addCheckBox(
        QWidget* parent, const QString& caption, const char* name, int core::ProgramState::*variable);

    void onCompressionQualityChanged();
    void onOutOfAreaChosen();
    void onCaptureDelayChanged();
    void onCapturesPerEventChanged();
    void onScreenCaptureChosen();
    void onJoystickCaptureToggled();

    void storeTick(QCheckBox* box, int core::ProgramState::*variable);
    void storeFlag(int boxIndex);
    void showCaptureScreenChoice();
    void showJoystickEnabled();

    AppContext& m_context;
    core::ProgramState& m_state;
    std::filesystem::path m_settingsFile;
    // Set while the controls are filled from the state, so that no handler
    // writes a control's value back over the state.
    bool m_updating = false;

    struct TickBinding {
        QCheckBox* box;
        int core::ProgramState::*variable;
    };
    std::vector<TickBinding> m_ticks;

    QTabWidget* m_pages = nullptr;
    QSlider* m_compressionQuality = nullptr;
    QLabel* m_compressionQualityLabel = nullptr;
    QButtonGroup* m_outOfAreaChoice = nullptr;
    QSpinBox* m_captureDelay = nullptr;
    QSpinBox* m_capturesPerEvent = nullptr;
    QLabel* m_captureDelayCaption = nullptr;
    QLabel* m_capturesPerEventCaption = nullptr;
    QButtonGroup* m_screenCaptureChoice = nullptr;
    QCheckBox* m_recordKeyDown = nullptr;
    QCheckBox* m_recordKeyUp = nullptr;
    QCheckBox* m_recordLeftDown = nullptr;
    QCheckBox* m_recordLeftUp = nullptr;
    QCheckBox* m_recordRightDown = nullptr;
    QCheckBox* m_recordRightUp = nullptr;
    QCheckBox* m_recordMiddleDown = nullptr;
    QCheckBox* m_recordMiddleUp = nullptr;
    QCheckBox* m_recordMouseMove = nullptr;
    QCheckBox* m_joystickCapture = nullptr;
    QGroupBox* m_joystickEvents = nullptr;
    QCheckBox* m_recordJoystickMove = nullptr;
    QCheckBox* m_recordJoystickPrimary = nullptr;
    QCheckBox* m_recordJoystickSecondary = nullptr;
    QCheckBox* m_recordJoystickThird = nullptr;
    QCheckBox* m_recordJoystickFourth = nullptr;
    QGroupBox* m_joystickTestGroup = nullptr;
    // Mouse, keyboard, joystick; immersion, fail, text, validity each.
    QComboBox* m_flagBoxes[12] = {};
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};

} // namespace gestalo::ui
