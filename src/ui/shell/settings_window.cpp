#include "ui/shell/settings_window.h"

#include "core/shell/error.h"
#include "core/shell/program_settings.h"
#include "core/shell/program_state.h"
#include "platform/user_dialogs.h"
#include "ui/shell/app_context.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gestalo::ui {

namespace {

using core::ProgramState;

// The twelve flag combo boxes in the order of m_flagCombos.
constexpr int ProgramState::*kFlagVariables[12] = {
    &ProgramState::iMouseImmersive,
    &ProgramState::iMouseFail,
    &ProgramState::iMouseText,
    &ProgramState::iMouseValid,
    &ProgramState::iKeyboardImmersive,
    &ProgramState::iKeyboardFail,
    &ProgramState::iKeyboardText,
    &ProgramState::iKeyboardValid,
    &ProgramState::iJoyStickImmersive,
    &ProgramState::iJoyStickFail,
    &ProgramState::iJoyStickText,
    &ProgramState::iJoyStickValid,
};

QButtonGroup* addRadioGroup(QGroupBox* box, const QStringList& items, const char* name)
{
    auto* group = new QButtonGroup(box);
    group->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return group;
}

// Item index = value; a value with no item checks none.
void showItemIndex(QButtonGroup* group, int index)
{
    if (QAbstractButton* button = group->button(index)) {
        button->setChecked(true);
        return;
    }
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

QSpinBox* readOnlyUpDown(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, 100);
    // Only the arrows change the value; typing is not offered.
    if (auto* edit = box->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    box->setMinimumWidth(80);
    return box;
}

} // namespace

SettingsWindow::SettingsWindow(AppContext& context, std::filesystem::path settingsFile, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_state(context.state)
    , m_settingsFile(std::move(settingsFile))
{
    setObjectName("FormSettings");
    setWindowTitle("Settings");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName("PageControl");
    m_pages->addTab(createCapturePage(), "Capture");
    m_pages->addTab(createEventsPage(), "Mouse/Keyboard Events");
    m_pages->addTab(createJoystickPage(), "Joystick Events");
    m_pages->addTab(createFlagsPage(), "Flags");

    m_bitBtn2 = new QPushButton("Save settings", this);
    m_bitBtn2->setObjectName("BitBtn2");
    m_bitBtn2->setAutoDefault(false);
    m_bitBtn3 = new QPushButton("Close", this);
    m_bitBtn3->setObjectName("BitBtn3");
    m_bitBtn3->setAutoDefault(false);
    connect(m_bitBtn2, &QPushButton::clicked, this, &SettingsWindow::BitBtn2Click);
    connect(m_bitBtn3, &QPushButton::clicked, this, &SettingsWindow::BitBtn3Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_bitBtn2);
    buttons->addWidget(m_bitBtn3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    UpDateSettings();
}

QWidget* SettingsWindow::createCapturePage()
{
    auto* page = new QWidget;

    auto* qualityBox = new QGroupBox("Snapshots", page);
    auto* qualityCaption = new QLabel("Images Compression Quality:", qualityBox);
    m_trackBar1 = new QSlider(Qt::Horizontal, qualityBox);
    m_trackBar1->setObjectName("TrackBar1");
    m_trackBar1->setRange(1, 100);
    m_trackBar1->setTickInterval(10);
    m_trackBar1->setTickPosition(QSlider::TicksBelow);
    m_trackBar1->setPageStep(10);
    m_labelJPegQuality = new QLabel(qualityBox);
    m_labelJPegQuality->setObjectName("LabelJPegQuality");
    m_labelJPegQuality->setMinimumWidth(m_labelJPegQuality->fontMetrics().horizontalAdvance("1000"));
    m_labelJPegQuality->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* qualityRow = new QHBoxLayout(qualityBox);
    qualityRow->addWidget(qualityCaption);
    qualityRow->addWidget(m_trackBar1, 1);
    qualityRow->addWidget(m_labelJPegQuality);
    connect(m_trackBar1, &QSlider::valueChanged, this, &SettingsWindow::TrackBar1Change);

    auto* outOfArea = new QGroupBox("On mouse out of area", page);
    outOfArea->setObjectName("RadioGroup1");
    m_radioGroup1 = addRadioGroup(outOfArea,
        { "Generate an Out  Of Area (OOA) event", "Ignore mouse events", "Do not let the mouse go out of area" },
        "RadioGroup1");
    connect(m_radioGroup1, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            RadioGroup1Click();
    });

    auto* timing = new QGroupBox("Screen Capture Settings", page);
    m_editTimerSpeed = readOnlyUpDown(timing, "EditTimerSpeed");
    m_editCapturesPerEvent = readOnlyUpDown(timing, "EditCapturesPerEvent");
    m_labelTimerSpeed = new QLabel("Delay (ms):", timing);
    m_labelCapturesPerEvent = new QLabel("Captures per Event:", timing);
    auto* timingForm = new QFormLayout(timing);
    timingForm->addRow(m_labelTimerSpeed, m_editTimerSpeed);
    timingForm->addRow(m_labelCapturesPerEvent, m_editCapturesPerEvent);
    connect(m_editTimerSpeed, &QSpinBox::valueChanged, this, &SettingsWindow::EditTimerSpeedChange);
    connect(m_editCapturesPerEvent, &QSpinBox::valueChanged, this, &SettingsWindow::EditCapturesPerEventChange);

    auto* screenCapture = new QGroupBox("Screen Capture", page);
    screenCapture->setObjectName("RadioGroupScreenCapture");
    m_radioGroupScreenCapture = addRadioGroup(screenCapture,
        { "Capture screen on all mouse/keyboard events", "Do not capture screen",
            "Do not capture screen on mouse move events" },
        "RadioGroupScreenCapture");
    connect(m_radioGroupScreenCapture, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            RadioGroupScreenCaptureClick();
    });

    auto* layout = new QGridLayout(page);
    layout->addWidget(qualityBox, 0, 0, 1, 2);
    layout->addWidget(outOfArea, 1, 0);
    layout->addWidget(timing, 1, 1);
    layout->addWidget(screenCapture, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    return page;
}

QCheckBox* SettingsWindow::addCheckBox(QWidget* parent, const QString& caption, const char* name,
    int core::ProgramState::*variable, void (SettingsWindow::*handler)())
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    parent->layout()->addWidget(box);
    m_ticks.push_back({ box, variable });
    connect(box, &QCheckBox::toggled, this, handler);
    return box;
}

QWidget* SettingsWindow::createEventsPage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox("What to capture", page);
    new QVBoxLayout(group);
    m_checkBoxKeyDown = addCheckBox(
        group, "Key down", "CheckBoxKeyDown", &ProgramState::iKeyDown, &SettingsWindow::CheckBoxKeyDownClick);
    m_checkBoxKeyUp
        = addCheckBox(group, "Key up", "CheckBoxKeyUp", &ProgramState::iKeyUp, &SettingsWindow::CheckBoxKeyUpClick);
    m_checkBoxLeftDown = addCheckBox(group, "Left mouse down", "CheckBoxLeftDown", &ProgramState::iLeftMouseDown,
        &SettingsWindow::CheckBoxLeftDownClick);
    m_checkBoxLeftUp = addCheckBox(
        group, "Left mouse up", "CheckBoxLeftUp", &ProgramState::iLeftMouseUp, &SettingsWindow::CheckBoxLeftUpClick);
    m_checkBoxRightDown = addCheckBox(group, "Right mouse down", "CheckBoxRightDown", &ProgramState::iRightMouseDown,
        &SettingsWindow::CheckBoxRightDownClick);
    m_checkBoxRightUp = addCheckBox(group, "Right mouse up", "CheckBoxRightUp", &ProgramState::iRightMouseUp,
        &SettingsWindow::CheckBoxRightUpClick);
    m_checkBoxMiddleDown = addCheckBox(group, "Middle mouse down", "CheckBoxMiddleDown",
        &ProgramState::iMiddleMouseDown, &SettingsWindow::CheckBoxMiddleDownClick);
    m_checkBoxMiddleUp = addCheckBox(group, "Middle mouse up", "CheckBoxMiddleUp", &ProgramState::iMiddleMouseUp,
        &SettingsWindow::CheckBoxMiddleUpClick);
    m_checkBoxMouseMove = addCheckBox(
        group, "Mouse move", "CheckBoxMouseMove", &ProgramState::iMouseMove, &SettingsWindow::CheckBoxMouseMoveClick);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* SettingsWindow::createJoystickPage()
{
    auto* page = new QWidget;

    auto* hook = new QGroupBox("Joystick Hook", page);
    new QVBoxLayout(hook);
    m_checkBoxJoyStickEnabled = addCheckBox(hook, "Capturer Enabled", "CheckBoxJoyStickEnabled",
        &ProgramState::iCaptureJoyStick, &SettingsWindow::CheckBoxJoyStickEnabledClick);

    m_groupJoystickWhatToCapture = new QGroupBox("What to capture", page);
    new QVBoxLayout(m_groupJoystickWhatToCapture);
    QGroupBox* group = m_groupJoystickWhatToCapture;
    m_checkBoxJoystickMove = addCheckBox(group, "Move", "CheckBoxJoystickMove", &ProgramState::iJoyStickMove,
        &SettingsWindow::CheckBoxJoystickMoveClick);
    m_checkBoxJoystickPrimaryButton = addCheckBox(group, "Primary Button", "CheckBoxJoystickPrimaryButton",
        &ProgramState::iJoyStickPrimaryButton, &SettingsWindow::CheckBoxJoystickPrimaryButtonClick);
    m_checkBoxJoystickSecondaryButton = addCheckBox(group, "Secondary button", "CheckBoxJoystickSecondaryButton",
        &ProgramState::iJoyStickSecondaryButton, &SettingsWindow::CheckBoxJoystickSecondaryButtonClick);
    m_checkBoxJoystickThirdButton = addCheckBox(group, "3rd button", "CheckBoxJoystickThirdButton",
        &ProgramState::iJoyStickThirdButton, &SettingsWindow::CheckBoxJoystickThirdButtonClick);
    m_checkBoxJoystickForthButton = addCheckBox(group, "4th button", "CheckBoxJoystickForthButton",
        &ProgramState::iJoyStickForthButton, &SettingsWindow::CheckBoxJoystickForthButtonClick);

    // Filled by the joystick capturer with its live picture of the stick.
    m_joystickTestArea = new QGroupBox("Test", page);
    m_joystickTestArea->setObjectName("JoystickTestArea");
    m_joystickTestArea->setMinimumSize(220, 200);
    new QVBoxLayout(m_joystickTestArea);

    auto* left = new QVBoxLayout;
    left->addWidget(hook);
    left->addWidget(m_groupJoystickWhatToCapture);
    left->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addWidget(m_joystickTestArea, 1);
    return page;
}

QWidget* SettingsWindow::createFlagsTab(const QString& source, const QStringList& immersion, const QStringList& fail,
    int firstCombo, const char* namePrefix)
{
    auto* tab = new QWidget;
    auto* label = new QLabel("Select which flags best describe a default " + source
            + " event. Those values will be applied each time a new event is added in the queue. You can change "
              "flags of each event while in the edit mode.",
        tab);
    label->setWordWrap(true);

    const QStringList lists[4]
        = { immersion, fail, { "Not a text entry", "Text entry", "Text entry complete" }, { "Non valid", "Valid" } };
    const char* const kinds[4] = { "Immersive", "Fail", "Text", "Valid" };
    const char* const captions[4] = { "Immersion:", "Fail:", "Text:", "Validity:" };
    using Handler = void (SettingsWindow::*)();
    static constexpr Handler kHandlers[12] = {
        &SettingsWindow::JComboMouseImmersiveChange,
        &SettingsWindow::JComboMouseFailChange,
        &SettingsWindow::JComboMouseTextChange,
        &SettingsWindow::JComboMouseValidChange,
        &SettingsWindow::JComboKeyboardImmersiveChange,
        &SettingsWindow::JComboKeyboardFailChange,
        &SettingsWindow::JComboKeyboardTextChange,
        &SettingsWindow::JComboKeyboardValidChange,
        &SettingsWindow::JComboJoyImmersiveChange,
        &SettingsWindow::JComboJoyFailChange,
        &SettingsWindow::JComboJoyTextChange,
        &SettingsWindow::JComboJoyValidChange,
    };

    auto* form = new QFormLayout;
    for (int i = 0; i < 4; ++i) {
        auto* combo = new QComboBox(tab);
        combo->setObjectName(QString("JCombo") + namePrefix + kinds[i]);
        combo->addItems(lists[i]);
        combo->setMinimumWidth(220);
        m_flagCombos[firstCombo + i] = combo;
        connect(combo, &QComboBox::currentIndexChanged, this, kHandlers[firstCombo + i]);
        form->addRow(captions[i], combo);
    }

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(label);
    layout->addSpacing(6);
    layout->addLayout(form);
    layout->addStretch();
    return tab;
}

QWidget* SettingsWindow::createFlagsPage()
{
    auto* page = new QWidget;
    auto* sources = new QTabWidget(page);
    sources->setObjectName("PageControlFlags");
    sources->addTab(
        createFlagsTab("mouse", { "Non Immersive (Desktop)", "Immersive" }, { "Soft Fail", "Hard Fail" }, 0, "Mouse"),
        "Mouse");
    sources->addTab(createFlagsTab("keyboard", { "Non Immersive (Desktop)", "Immersive" }, { "Soft Fail", "HardFail" },
                        4, "Keyboard"),
        "KeyBoard");
    sources->addTab(
        createFlagsTab("joystick", { "Non Immersive", "Immersive" }, { "Soft Fail", "Hard Fail" }, 8, "Joy"),
        "Joystick");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(sources);
    return page;
}

void SettingsWindow::LoadDefaultSettings()
{
    try {
        core::loadDefaultSettings(m_state, m_settingsFile);
    } catch (const core::Error& error) {
        m_context.dialogs.showMessage(error.what());
        return;
    }
    // The window may already be open; it shows what is now in force.
    UpDateSettings();
    emit joystickCaptureChanged(m_state.iCaptureJoyStick == 1);
}

void SettingsWindow::UpDateSettings()
{
    m_updating = true;
    m_trackBar1->setValue(m_state.CompressionQuality);
    m_labelJPegQuality->setText(QString::number(m_trackBar1->value()));
    showItemIndex(m_radioGroup1, m_state.iOOA);
    for (const TickBinding& tick : m_ticks)
        tick.box->setChecked(m_state.*tick.variable == 1);
    for (int i = 0; i < 12; ++i)
        m_flagCombos[i]->setCurrentIndex(m_state.*kFlagVariables[i]);
    showItemIndex(m_radioGroupScreenCapture, m_state.iCaptureScreen);
    m_editTimerSpeed->setValue(m_state.iTimerSpeed);
    m_editCapturesPerEvent->setValue(m_state.iCapturesPerEvent);
    m_updating = false;
    showCaptureScreenChoice();
    showJoystickEnabled();
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Not when the window manager merely restores it.
    if (!event->spontaneous())
        FormShow();
}

void SettingsWindow::FormShow()
{
    UpDateSettings();
    emit joystickCaptureChanged(m_state.iCaptureJoyStick == 1);
}

void SettingsWindow::BitBtn2Click()
{
    try {
        core::saveDefaultSettings(m_state, m_settingsFile);
    } catch (const core::Error& error) {
        m_context.dialogs.showMessage(error.what());
    }
}

void SettingsWindow::BitBtn3Click() { hide(); }

void SettingsWindow::TrackBar1Change()
{
    m_labelJPegQuality->setText(QString::number(m_trackBar1->value()));
    if (!m_updating)
        m_state.CompressionQuality = m_trackBar1->value();
}

void SettingsWindow::RadioGroup1Click()
{
    if (!m_updating)
        m_state.iOOA = m_radioGroup1->checkedId();
}

void SettingsWindow::EditTimerSpeedChange()
{
    if (!m_updating)
        m_state.iTimerSpeed = m_editTimerSpeed->value();
}

void SettingsWindow::EditCapturesPerEventChange()
{
    if (!m_updating)
        m_state.iCapturesPerEvent = m_editCapturesPerEvent->value();
}

void SettingsWindow::RadioGroupScreenCaptureClick()
{
    if (m_updating)
        return;
    m_state.iCaptureScreen = m_radioGroupScreenCapture->checkedId();
    showCaptureScreenChoice();
}

void SettingsWindow::showCaptureScreenChoice()
{
    // Without screenshots there is nothing to delay or repeat.
    const bool capturing = m_state.iCaptureScreen != 1;
    for (QWidget* widget : { static_cast<QWidget*>(m_editTimerSpeed), static_cast<QWidget*>(m_editCapturesPerEvent),
             static_cast<QWidget*>(m_labelTimerSpeed), static_cast<QWidget*>(m_labelCapturesPerEvent) })
        widget->setEnabled(capturing);
}

void SettingsWindow::showJoystickEnabled()
{
    m_groupJoystickWhatToCapture->setEnabled(m_checkBoxJoyStickEnabled->isChecked());
}

void SettingsWindow::storeTick(QCheckBox* box, int core::ProgramState::*variable)
{
    if (!m_updating)
        m_state.*variable = box->isChecked() ? 1 : 0;
}

void SettingsWindow::storeFlag(int comboIndex)
{
    if (!m_updating)
        m_state.*kFlagVariables[comboIndex] = m_flagCombos[comboIndex]->currentIndex();
}

void SettingsWindow::CheckBoxKeyDownClick() { storeTick(m_checkBoxKeyDown, &ProgramState::iKeyDown); }
void SettingsWindow::CheckBoxKeyUpClick() { storeTick(m_checkBoxKeyUp, &ProgramState::iKeyUp); }
void SettingsWindow::CheckBoxLeftDownClick() { storeTick(m_checkBoxLeftDown, &ProgramState::iLeftMouseDown); }
void SettingsWindow::CheckBoxLeftUpClick() { storeTick(m_checkBoxLeftUp, &ProgramState::iLeftMouseUp); }
void SettingsWindow::CheckBoxRightDownClick() { storeTick(m_checkBoxRightDown, &ProgramState::iRightMouseDown); }
void SettingsWindow::CheckBoxRightUpClick() { storeTick(m_checkBoxRightUp, &ProgramState::iRightMouseUp); }
void SettingsWindow::CheckBoxMiddleDownClick() { storeTick(m_checkBoxMiddleDown, &ProgramState::iMiddleMouseDown); }
void SettingsWindow::CheckBoxMiddleUpClick() { storeTick(m_checkBoxMiddleUp, &ProgramState::iMiddleMouseUp); }
void SettingsWindow::CheckBoxMouseMoveClick() { storeTick(m_checkBoxMouseMove, &ProgramState::iMouseMove); }

void SettingsWindow::CheckBoxJoyStickEnabledClick()
{
    showJoystickEnabled();
    if (m_updating)
        return;
    storeTick(m_checkBoxJoyStickEnabled, &ProgramState::iCaptureJoyStick);
    emit joystickCaptureChanged(m_state.iCaptureJoyStick == 1);
}

void SettingsWindow::CheckBoxJoystickMoveClick() { storeTick(m_checkBoxJoystickMove, &ProgramState::iJoyStickMove); }
void SettingsWindow::CheckBoxJoystickPrimaryButtonClick()
{
    storeTick(m_checkBoxJoystickPrimaryButton, &ProgramState::iJoyStickPrimaryButton);
}
void SettingsWindow::CheckBoxJoystickSecondaryButtonClick()
{
    storeTick(m_checkBoxJoystickSecondaryButton, &ProgramState::iJoyStickSecondaryButton);
}
void SettingsWindow::CheckBoxJoystickThirdButtonClick()
{
    storeTick(m_checkBoxJoystickThirdButton, &ProgramState::iJoyStickThirdButton);
}
void SettingsWindow::CheckBoxJoystickForthButtonClick()
{
    storeTick(m_checkBoxJoystickForthButton, &ProgramState::iJoyStickForthButton);
}

void SettingsWindow::JComboMouseImmersiveChange() { storeFlag(0); }
void SettingsWindow::JComboMouseFailChange() { storeFlag(1); }
void SettingsWindow::JComboMouseTextChange() { storeFlag(2); }
void SettingsWindow::JComboMouseValidChange() { storeFlag(3); }
void SettingsWindow::JComboKeyboardImmersiveChange() { storeFlag(4); }
void SettingsWindow::JComboKeyboardFailChange() { storeFlag(5); }
void SettingsWindow::JComboKeyboardTextChange() { storeFlag(6); }
void SettingsWindow::JComboKeyboardValidChange() { storeFlag(7); }
void SettingsWindow::JComboJoyImmersiveChange() { storeFlag(8); }
void SettingsWindow::JComboJoyFailChange() { storeFlag(9); }
void SettingsWindow::JComboJoyTextChange() { storeFlag(10); }
void SettingsWindow::JComboJoyValidChange() { storeFlag(11); }

} // namespace gestalo::ui
