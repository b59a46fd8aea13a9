#pragma once

#include "core/system/system_parameters.h"
#include "core/system/system_profile.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace gestalo::core {
struct OpenProject;
}

namespace gestalo::ui {

struct AppContext;
class WarningDialog;

// The local settings window: the observed person's profile
// ("SystemProfile.ini") beside the values the desktop uses now, each group
// captioned with the current value and red where the two differ. "Apply and
// save settings" puts the profile onto the desktop; "Restore" puts back
// what the desktop had when the program started.
//
//   +-------------------------------------------------------------+
//   | Pointing Device | Display and Visual | Keyboard | Advanced  |
//   |  groups of the page                                         |
//   +-------------------------------------------------------------+
//   | machine line                                                |
//   | [Apply and save settings] [I don't know what to do] [Restore]|
//   +-------------------------------------------------------------+
//
// Created once at start; showing it refreshes everything. The refresh sets
// the controls without running their handlers, so showing the window never
// changes the desktop or asks a question.
class LocalSettingsWindow final : public QDialog {
    Q_OBJECT
public:
    LocalSettingsWindow(AppContext& context, WarningDialog& warning, core::SystemParameters& parameters,
        std::filesystem::path profileFile, QWidget* parent = nullptr);
    ~LocalSettingsWindow() override;

    const core::LocalProfileValues& values() const { return m_values; }
    core::SystemParameters& parameters() { return m_parameters; }
    const std::filesystem::path& profileFile() const { return m_profileFile; }

    // Fills the resolution list from the display's modes; once, at creation.
    void DisplaySettings();
    // The profile from the file, the desktop's values, captions and colours.
    void UpDateLocalSettings();
    // The profile onto the desktop.
    void MakeSystemSettingsChanges();
    void applyAndSave(); // "Apply and save settings"
    void saveProfile(); // the hidden "Save Profile"
    void storeSystemValues(); // "I don't know what to do"
    void restoreDesktop(); // "Restore"
    void disableAccessibility(); // "Disable all accessibility features"
    void checkProjectResolution(const core::OpenProject& project);

    // Whether a group's caption is shown in red.
    static bool captionIsRed(const QWidget* group);

    QTabWidget* pages() const { return m_pages; }
    QLabel* machineLabel() const { return m_machineLabel; }
    // Pointing Device.
    QButtonGroup* deviceTypeChoice() const { return m_deviceType; }
    QGroupBox* groupHanded() const { return m_groupHanded; }
    QButtonGroup* handedChoice() const { return m_handed; }
    QGroupBox* groupThresholds() const { return m_groupThresholds; }
    QSpinBox* threshold1Box() const { return m_threshold1; }
    QSpinBox* threshold2Box() const { return m_threshold2; }
    QGroupBox* groupAcceleration() const { return m_groupAcceleration; }
    QButtonGroup* accelerationChoice() const { return m_acceleration; }
    QGroupBox* groupMouseSpeed() const { return m_groupMouseSpeed; }
    QLabel* mouseSpeedLabel() const { return m_labelMouseSpeed; }
    QSlider* mouseSpeedSlider() const { return m_mouseSpeed; }
    QGroupBox* groupDoubleClickTime() const { return m_groupDoubleClickTime; }
    QSlider* doubleClickSpeedSlider() const { return m_doubleClickSpeed; }
    QLineEdit* doubleClickTimeEdit() const { return m_doubleClickTime; }
    QFrame* doubleClickTestPanel() const { return m_testPanel; }
    QTimer* doubleClickTestTimer() const { return m_panelTimer; }
    // Display and Visual.
    QGroupBox* groupDiagonal() const { return m_groupDiagonal; }
    QLineEdit* diagonalEdit() const { return m_diagonal; }
    QGroupBox* groupResolution() const { return m_groupResolution; }
    QComboBox* resolutionBox() const { return m_resolutions; }
    QGroupBox* groupCursorSize() const { return m_groupCursorSize; }
    QButtonGroup* cursorSizeChoice() const { return m_cursorSize; }
    QLineEdit* cursorSizeEdit() const { return m_cursorSizeEdit; }
    QPushButton* disableAccessibilityButton() const { return m_disableAccessibility; }
    QCheckBox* cursorShadowBox() const { return m_cursorShadow; }
    // Keyboard.
    QGroupBox* groupKeyboardType() const { return m_groupKeyboardType; }
    QComboBox* keyboardTypeBox() const { return m_keyboardType; }
    QGroupBox* groupKeyboardSpeed() const { return m_groupKeyboardSpeed; }
    QLabel* keyboardSpeedLabel() const { return m_labelKeyboardSpeed; }
    QSlider* keyboardSpeedSlider() const { return m_keyboardSpeed; }
    QGroupBox* groupKeyboardDelay() const { return m_groupKeyboardDelay; }
    QLabel* keyboardDelayLabel() const { return m_labelKeyboardDelay; }
    QSlider* keyboardDelaySlider() const { return m_keyboardDelay; }
    // Advanced.
    struct AreaControls {
        QGroupBox* group = nullptr;
        QSlider* width = nullptr;
        QSlider* height = nullptr;
        QLabel* widthLabel = nullptr;
        QLabel* heightLabel = nullptr;
        QFrame* shape = nullptr;
        QCheckBox* squared = nullptr;
    };
    const AreaControls& doubleClickArea() const { return m_doubleClickArea; }
    const AreaControls& dragArea() const { return m_dragArea; }
    // Buttons.
    QPushButton* applyButton() const { return m_applyButton; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* dontKnowButton() const { return m_dontKnowButton; }
    QPushButton* restoreButton() const { return m_restoreButton; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createPointingPage();
    QWidget* createDisplayPage();
    QWidget* createKeyboardPage();
    QWidget* createAdvancedPage();
    AreaControls createArea(QWidget* parent, const QString& caption, const QString& prefix, int designed);
    void startMachineProbe();

    // Runs a command; a failure ends it with its message shown.
    template <typename Command> void guarded(Command command);
    bool confirm(const QString& question);
    static void setCaptionRed(QWidget* group, bool red);
    void refresh();
    void apply();

    // A control whose number goes into a profile value; its group's caption
    // turns red while a value of the group differs from the desktop's.
    struct NumberBinding {
        QObject* control; // QSpinBox, QAbstractSlider or QButtonGroup (checked id)
        std::string core::LocalProfileValues::*profile;
        std::function<std::string()> desktop;
        QWidget* group;
        QLabel* label = nullptr; // shows labelPrefix and the number
        QString labelPrefix;
        std::function<void(int)> applyNow; // the desktop follows at once
    };
    void bindNumbers();
    void numberChanged(const NumberBinding& binding);
    std::vector<NumberBinding> m_numbers;

    // Controls with behaviour of their own.
    void pointingDeviceClicked();
    void handednessClicked();
    void doubleClickSpeedChanged();
    void doubleClickTimeEdited();
    void diagonalEdited();
    void resolutionSelected();
    void cursorSizeClicked();
    void cursorSizeEdited();
    void cursorShadowClicked();
    void keyboardTypeSelected();
    void areaWidthChanged(AreaControls& area, std::string& profileWidth, std::string& profileHeight,
        const std::string& systemWidth, const std::string& systemHeight, bool squared);
    void areaHeightChanged(AreaControls& area, std::string& profileWidth, std::string& profileHeight,
        const std::string& systemWidth, const std::string& systemHeight, bool squared);
    void areaSquaredClicked(AreaControls& area, bool& squared);
    static void setAreaShape(AreaControls& area, int width, int height);

    AppContext& m_context;
    WarningDialog& m_warning;
    core::SystemParameters& m_parameters;
    std::filesystem::path m_profileFile;
    core::LocalProfileValues m_values;
    core::LiveSettings m_sessionStart;
    bool m_DoubleClickAreaSquared = false;
    bool m_DragAreaSquared = false;
    std::thread m_probe;

    QTabWidget* m_pages = nullptr;
    QLabel* m_machineLabel = nullptr;
    QButtonGroup* m_deviceType = nullptr;
    QGroupBox* m_groupHanded = nullptr;
    QButtonGroup* m_handed = nullptr;
    QGroupBox* m_groupThresholds = nullptr;
    QSpinBox* m_threshold1 = nullptr;
    QSpinBox* m_threshold2 = nullptr;
    QGroupBox* m_groupAcceleration = nullptr;
    QButtonGroup* m_acceleration = nullptr;
    QGroupBox* m_groupMouseSpeed = nullptr;
    QLabel* m_labelMouseSpeed = nullptr;
    QSlider* m_mouseSpeed = nullptr;
    QGroupBox* m_groupDoubleClickTime = nullptr;
    QSlider* m_doubleClickSpeed = nullptr;
    QLineEdit* m_doubleClickTime = nullptr;
    QFrame* m_testPanel = nullptr;
    QTimer* m_panelTimer = nullptr;
    QGroupBox* m_groupDiagonal = nullptr;
    QLineEdit* m_diagonal = nullptr;
    QGroupBox* m_groupResolution = nullptr;
    QComboBox* m_resolutions = nullptr;
    QGroupBox* m_groupCursorSize = nullptr;
    QButtonGroup* m_cursorSize = nullptr;
    QLineEdit* m_cursorSizeEdit = nullptr;
    QPushButton* m_disableAccessibility = nullptr;
    QCheckBox* m_cursorShadow = nullptr;
    QGroupBox* m_groupKeyboardType = nullptr;
    QComboBox* m_keyboardType = nullptr;
    QGroupBox* m_groupKeyboardSpeed = nullptr;
    QLabel* m_labelKeyboardSpeed = nullptr;
    QSlider* m_keyboardSpeed = nullptr;
    QGroupBox* m_groupKeyboardDelay = nullptr;
    QLabel* m_labelKeyboardDelay = nullptr;
    QSlider* m_keyboardDelay = nullptr;
    AreaControls m_doubleClickArea;
    AreaControls m_dragArea;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_dontKnowButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
};

} // namespace gestalo::ui
