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
    QTabWidget* PageControl() const { return m_pages; }
    // Capture page.
    QSlider* TrackBar1() const { return m_trackBar1; }
    QLabel* LabelJPegQuality() const { return m_labelJPegQuality; }
    QButtonGroup* RadioGroup1() const { return m_radioGroup1; }
    QSpinBox* EditTimerSpeed() const { return m_editTimerSpeed; }
    QSpinBox* EditCapturesPerEvent() const { return m_editCapturesPerEvent; }
    QButtonGroup* RadioGroupScreenCapture() const { return m_radioGroupScreenCapture; }
    // Mouse/Keyboard Events page.
    QCheckBox* CheckBoxKeyDown() const { return m_checkBoxKeyDown; }
    QCheckBox* CheckBoxKeyUp() const { return m_checkBoxKeyUp; }
    QCheckBox* CheckBoxLeftDown() const { return m_checkBoxLeftDown; }
    QCheckBox* CheckBoxLeftUp() const { return m_checkBoxLeftUp; }
    QCheckBox* CheckBoxRightDown() const { return m_checkBoxRightDown; }
    QCheckBox* CheckBoxRightUp() const { return m_checkBoxRightUp; }
    QCheckBox* CheckBoxMiddleDown() const { return m_checkBoxMiddleDown; }
    QCheckBox* CheckBoxMiddleUp() const { return m_checkBoxMiddleUp; }
    QCheckBox* CheckBoxMouseMove() const { return m_checkBoxMouseMove; }
    // Joystick Events page.
    QCheckBox* CheckBoxJoyStickEnabled() const { return m_checkBoxJoyStickEnabled; }
    QGroupBox* GroupJoystickWhatToCapture() const { return m_groupJoystickWhatToCapture; }
    QCheckBox* CheckBoxJoystickMove() const { return m_checkBoxJoystickMove; }
    QCheckBox* CheckBoxJoystickPrimaryButton() const { return m_checkBoxJoystickPrimaryButton; }
    QCheckBox* CheckBoxJoystickSecondaryButton() const { return m_checkBoxJoystickSecondaryButton; }
    QCheckBox* CheckBoxJoystickThirdButton() const { return m_checkBoxJoystickThirdButton; }
    QCheckBox* CheckBoxJoystickForthButton() const { return m_checkBoxJoystickForthButton; }
    // Where the joystick test area (direction picture, sliders, lamps) goes.
    QGroupBox* JoystickTestArea() const { return m_joystickTestArea; }
    // Flags page.
    QComboBox* JComboMouseImmersive() const { return m_flagCombos[0]; }
    QComboBox* JComboMouseFail() const { return m_flagCombos[1]; }
    QComboBox* JComboMouseText() const { return m_flagCombos[2]; }
    QComboBox* JComboMouseValid() const { return m_flagCombos[3]; }
    QComboBox* JComboKeyboardImmersive() const { return m_flagCombos[4]; }
    QComboBox* JComboKeyboardFail() const { return m_flagCombos[5]; }
    QComboBox* JComboKeyboardText() const { return m_flagCombos[6]; }
    QComboBox* JComboKeyboardValid() const { return m_flagCombos[7]; }
    QComboBox* JComboJoyImmersive() const { return m_flagCombos[8]; }
    QComboBox* JComboJoyFail() const { return m_flagCombos[9]; }
    QComboBox* JComboJoyText() const { return m_flagCombos[10]; }
    QComboBox* JComboJoyValid() const { return m_flagCombos[11]; }
    // Buttons.
    QPushButton* BitBtn2() const { return m_bitBtn2; }
    QPushButton* BitBtn3() const { return m_bitBtn3; }

    void FormShow();
    // "Save settings".
    void BitBtn2Click();
    // "Close": the changes stay in force, unsaved.
    void BitBtn3Click();

    void TrackBar1Change();
    void RadioGroup1Click();
    void EditTimerSpeedChange();
    void EditCapturesPerEventChange();
    void RadioGroupScreenCaptureClick();
    void CheckBoxKeyDownClick();
    void CheckBoxKeyUpClick();
    void CheckBoxLeftDownClick();
    void CheckBoxLeftUpClick();
    void CheckBoxRightDownClick();
    void CheckBoxRightUpClick();
    void CheckBoxMiddleDownClick();
    void CheckBoxMiddleUpClick();
    void CheckBoxMouseMoveClick();
    void CheckBoxJoyStickEnabledClick();
    void CheckBoxJoystickMoveClick();
    void CheckBoxJoystickPrimaryButtonClick();
    void CheckBoxJoystickSecondaryButtonClick();
    void CheckBoxJoystickThirdButtonClick();
    void CheckBoxJoystickForthButtonClick();
    void JComboMouseImmersiveChange();
    void JComboMouseFailChange();
    void JComboMouseTextChange();
    void JComboMouseValidChange();
    void JComboKeyboardImmersiveChange();
    void JComboKeyboardFailChange();
    void JComboKeyboardTextChange();
    void JComboKeyboardValidChange();
    void JComboJoyImmersiveChange();
    void JComboJoyFailChange();
    void JComboJoyTextChange();
    void JComboJoyValidChange();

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
    QCheckBox* addCheckBox(QWidget* parent, const QString& caption, const char* name, int core::ProgramState::*variable,
        void (SettingsWindow::*handler)());

    void storeTick(QCheckBox* box, int core::ProgramState::*variable);
    void storeFlag(int comboIndex);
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
    QSlider* m_trackBar1 = nullptr;
    QLabel* m_labelJPegQuality = nullptr;
    QButtonGroup* m_radioGroup1 = nullptr;
    QSpinBox* m_editTimerSpeed = nullptr;
    QSpinBox* m_editCapturesPerEvent = nullptr;
    QLabel* m_labelTimerSpeed = nullptr;
    QLabel* m_labelCapturesPerEvent = nullptr;
    QButtonGroup* m_radioGroupScreenCapture = nullptr;
    QCheckBox* m_checkBoxKeyDown = nullptr;
    QCheckBox* m_checkBoxKeyUp = nullptr;
    QCheckBox* m_checkBoxLeftDown = nullptr;
    QCheckBox* m_checkBoxLeftUp = nullptr;
    QCheckBox* m_checkBoxRightDown = nullptr;
    QCheckBox* m_checkBoxRightUp = nullptr;
    QCheckBox* m_checkBoxMiddleDown = nullptr;
    QCheckBox* m_checkBoxMiddleUp = nullptr;
    QCheckBox* m_checkBoxMouseMove = nullptr;
    QCheckBox* m_checkBoxJoyStickEnabled = nullptr;
    QGroupBox* m_groupJoystickWhatToCapture = nullptr;
    QCheckBox* m_checkBoxJoystickMove = nullptr;
    QCheckBox* m_checkBoxJoystickPrimaryButton = nullptr;
    QCheckBox* m_checkBoxJoystickSecondaryButton = nullptr;
    QCheckBox* m_checkBoxJoystickThirdButton = nullptr;
    QCheckBox* m_checkBoxJoystickForthButton = nullptr;
    QGroupBox* m_joystickTestArea = nullptr;
    QComboBox* m_flagCombos[12] = {};
    QPushButton* m_bitBtn2 = nullptr;
    QPushButton* m_bitBtn3 = nullptr;
};

} // namespace gestalo::ui
