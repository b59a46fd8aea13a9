#include "ui/shell/settings_window.h"

#include "core/base/error.h"
#include "core/base/program_state.h"
#include "core/shell/program_settings.h"
#include "platform/user_dialogs.h"
#include "ui/common/app_context.h"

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

// The twelve flag combo boxes in the order of m_flagBoxes.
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

    m_saveButton = new QPushButton("Save settings", this);
    m_saveButton->setObjectName("BitBtn2");
    m_saveButton->setAutoDefault(false);
    m_closeButton = new QPushButton("Close", this);
    m_closeButton->setObjectName("BitBtn3");
    m_closeButton->setAutoDefault(false);
    connect(m_saveButton, &QPushButton::clicked, this, &SettingsWindow::onSaveClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &SettingsWindow::onCloseClicked);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_closeButton);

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
    m_compressionQuality = new QSlider(Qt::Horizontal, qualityBox);
    m_compressionQuality->setObjectName("TrackBar1");
    m_compressionQuality->setRange(1, 100);
    m_compressionQuality->setTickInterval(10);
    m_compressionQuality->setTickPosition(QSlider::TicksBelow);
    m_compressionQuality->setPageStep(10);
    m_compressionQualityLabel = new QLabel(qualityBox);
    m_compressionQualityLabel->setObjectName("LabelJPegQuality");
    m_compressionQualityLabel->setMinimumWidth(m_compressionQualityLabel->fontMetrics().horizontalAdvance("1000"));
    m_compressionQualityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* qualityRow = new QHBoxLayout(qualityBox);
    qualityRow->addWidget(qualityCaption);
    qualityRow->addWidget(m_compressionQuality, 1);
    qualityRow->addWidget(m_compressionQualityLabel);
    connect(m_compressionQuality, &QSlider::valueChanged, this, &SettingsWindow::onCompressionQualityChanged);

    auto* outOfArea = new QGroupBox("On mouse out of area", page);
    outOfArea->setObjectName("RadioGroup1");
    m_outOfAreaChoice = addRadioGroup(outOfArea,
        { "Generate an Out  Of Area (OOA) event", "Ignore mouse events", "Do not let the mouse go out of area" },
        "RadioGroup1");
    connect(m_outOfAreaChoice, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            onOutOfAreaChosen();
    });

    auto* timing = new QGroupBox("Screen Capture Settings", page);
    m_captureDelay = readOnlyUpDown(timing, "EditTimerSpeed");
    m_capturesPerEvent = readOnlyUpDown(timing, "EditCapturesPerEvent");
    m_captureDelayCaption = new QLabel("Delay (ms):", timing);
    m_capturesPerEventCaption = new QLabel("Captures per Event:", timing);
    auto* timingForm = new QFormLayout(timing);
    timingForm->addRow(m_captureDelayCaption, m_captureDelay);
    timingForm->addRow(m_capturesPerEventCaption, m_capturesPerEvent);
    connect(m_captureDelay, &QSpinBox::valueChanged, this, &SettingsWindow::onCaptureDelayChanged);
    connect(m_capturesPerEvent, &QSpinBox::valueChanged, this, &SettingsWindow::onCapturesPerEventChanged);

    auto* screenCapture = new QGroupBox("Screen Capture", page);
    screenCapture->setObjectName("RadioGroupScreenCapture");
    m_screenCaptureChoice = addRadioGroup(screenCapture,
        { "Capture screen on all mouse/keyboard events", "Do not capture screen",
            "Do not capture screen on mouse move events" },
        "RadioGroupScreenCapture");
    connect(m_screenCaptureChoice, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            onScreenCaptureChosen();
    });

    auto* layout = new QGridLayout(page);
    layout->addWidget(qualityBox, 0, 0, 1, 2);
    layout->addWidget(outOfArea, 1, 0);
    layout->addWidget(timing, 1, 1);
    layout->addWidget(screenCapture, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    return page;
}

QCheckBox* SettingsWindow::addCheckBox(
    QWidget* parent, const QString& caption, const char* name, int core::ProgramState::*variable)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    parent->layout()->addWidget(box);
    m_ticks.push_back({ box, variable });
    connect(box, &QCheckBox::toggled, this, [this, box, variable] { storeTick(box, variable); });
    return box;
}

QWidget* SettingsWindow::createEventsPage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox("What to capture", page);
    new QVBoxLayout(group);
    m_recordKeyDown = addCheckBox(group, "Key down", "CheckBoxKeyDown", &ProgramState::iKeyDown);
    m_recordKeyUp = addCheckBox(group, "Key up", "CheckBoxKeyUp", &ProgramState::iKeyUp);
    m_recordLeftDown = addCheckBox(group, "Left mouse down", "CheckBoxLeftDown", &ProgramState::iLeftMouseDown);
    m_recordLeftUp = addCheckBox(group, "Left mouse up", "CheckBoxLeftUp", &ProgramState::iLeftMouseUp);
    m_recordRightDown = addCheckBox(group, "Right mouse down", "CheckBoxRightDown", &ProgramState::iRightMouseDown);
    m_recordRightUp = addCheckBox(group, "Right mouse up", "CheckBoxRightUp", &ProgramState::iRightMouseUp);
    m_recordMiddleDown = addCheckBox(group, "Middle mouse down", "CheckBoxMiddleDown", &ProgramState::iMiddleMouseDown);
    m_recordMiddleUp = addCheckBox(group, "Middle mouse up", "CheckBoxMiddleUp", &ProgramState::iMiddleMouseUp);
    m_recordMouseMove = addCheckBox(group, "Mouse move", "CheckBoxMouseMove", &ProgramState::iMouseMove);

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
    m_joystickCapture
        = addCheckBox(hook, "Capturer Enabled", "CheckBoxJoyStickEnabled", &ProgramState::iCaptureJoyStick);
    connect(m_joystickCapture, &QCheckBox::toggled, this, &SettingsWindow::onJoystickCaptureToggled);

    m_joystickEvents = new QGroupBox("What to capture", page);
    new QVBoxLayout(m_joystickEvents);
    QGroupBox* group = m_joystickEvents;
    m_recordJoystickMove = addCheckBox(group, "Move", "CheckBoxJoystickMove", &ProgramState::iJoyStickMove);
    m_recordJoystickPrimary
        = addCheckBox(group, "Primary Button", "CheckBoxJoystickPrimaryButton", &ProgramState::iJoyStickPrimaryButton);
    m_recordJoystickSecondary = addCheckBox(
        group, "Secondary button", "CheckBoxJoystickSecondaryButton", &ProgramState::iJoyStickSecondaryButton);
    m_recordJoystickThird
        = addCheckBox(group, "3rd button", "CheckBoxJoystickThirdButton", &ProgramState::iJoyStickThirdButton);
    m_recordJoystickFourth
        = addCheckBox(group, "4th button", "CheckBoxJoystickForthButton", &ProgramState::iJoyStickForthButton);

    // Filled by the joystick capturer with its live picture of the stick.
    m_joystickTestGroup = new QGroupBox("Test", page);
    m_joystickTestGroup->setObjectName("JoystickTestArea");
    m_joystickTestGroup->setMinimumSize(220, 200);
    new QVBoxLayout(m_joystickTestGroup);

    auto* left = new QVBoxLayout;
    left->addWidget(hook);
    left->addWidget(m_joystickEvents);
    left->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addWidget(m_joystickTestGroup, 1);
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
    auto* form = new QFormLayout;
    for (int i = 0; i < 4; ++i) {
        auto* combo = new QComboBox(tab);
        combo->setObjectName(QString("JCombo") + namePrefix + kinds[i]);
        combo->addItems(lists[i]);
        combo->setMinimumWidth(220);
        m_flagBoxes[firstCombo + i] = combo;
        const int boxIndex = firstCombo + i;
        connect(combo, &QComboBox::currentIndexChanged, this, [this, boxIndex] { storeFlag(boxIndex); });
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
    m_compressionQuality->setValue(m_state.CompressionQuality);
    m_compressionQualityLabel->setText(QString::number(m_compressionQuality->value()));
    showItemIndex(m_outOfAreaChoice, m_state.iOOA);
    for (const TickBinding& tick : m_ticks)
        tick.box->setChecked(m_state.*tick.variable == 1);
    for (int i = 0; i < 12; ++i)
        m_flagBoxes[i]->setCurrentIndex(m_state.*kFlagVariables[i]);
    showItemIndex(m_screenCaptureChoice, m_state.iCaptureScreen);
    m_captureDelay->setValue(m_state.iTimerSpeed);
    m_capturesPerEvent->setValue(m_state.iCapturesPerEvent);
    m_updating = false;
    showCaptureScreenChoice();
    showJoystickEnabled();
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Not when the window manager merely restores it.
    if (!event->spontaneous())
        showCurrentSettings();
}

void SettingsWindow::showCurrentSettings()
{
    UpDateSettings();
    emit joystickCaptureChanged(m_state.iCaptureJoyStick == 1);
}

void SettingsWindow::onSaveClicked()
{
    try {
        core::saveDefaultSettings(m_state, m_settingsFile);
    } catch (const core::Error& error) {
        m_context.dialogs.showMessage(error.what());
    }
}

void SettingsWindow::onCloseClicked() { hide(); }

void SettingsWindow::onCompressionQualityChanged()
{
    m_compressionQualityLabel->setText(QString::number(m_compressionQuality->value()));
    if (!m_updating)
        m_state.CompressionQuality = m_compressionQuality->value();
}

void SettingsWindow::onOutOfAreaChosen()
{
    if (!m_updating)
        m_state.iOOA = m_outOfAreaChoice->checkedId();
}

void SettingsWindow::onCaptureDelayChanged()
{
    if (!m_updating)
        m_state.iTimerSpeed = m_captureDelay->value();
}

void SettingsWindow::onCapturesPerEventChanged()
{
    if (!m_updating)
        m_state.iCapturesPerEvent = m_capturesPerEvent->value();
}

void SettingsWindow::onScreenCaptureChosen()
{
    if (m_updating)
        return;
    m_state.iCaptureScreen = m_screenCaptureChoice->checkedId();
    showCaptureScreenChoice();
}

void SettingsWindow::showCaptureScreenChoice()
{
    // Without screenshots there is nothing to delay or repeat.
    const bool capturing = m_state.iCaptureScreen != 1;
    for (QWidget* widget : { static_cast<QWidget*>(m_captureDelay), static_cast<QWidget*>(m_capturesPerEvent),
             static_cast<QWidget*>(m_captureDelayCaption), static_cast<QWidget*>(m_capturesPerEventCaption) })
        widget->setEnabled(capturing);
}

void SettingsWindow::showJoystickEnabled() { m_joystickEvents->setEnabled(m_joystickCapture->isChecked()); }

void SettingsWindow::storeTick(QCheckBox* box, int core::ProgramState::*variable)
{
    if (!m_updating)
        m_state.*variable = box->isChecked() ? 1 : 0;
}

void SettingsWindow::storeFlag(int boxIndex)
{
    if (!m_updating)
        m_state.*kFlagVariables[boxIndex] = m_flagBoxes[boxIndex]->currentIndex();
}

void SettingsWindow::onJoystickCaptureToggled()
{
    showJoystickEnabled();
    if (m_updating)
        return;
    emit joystickCaptureChanged(m_state.iCaptureJoyStick == 1);
}

} // namespace gestalo::ui
