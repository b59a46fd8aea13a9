/*
 * Builds a non-modal, fixed-size settings dialog with four tabs of controls for the pointing
 * device, the display, the keyboard and the drag and double-click areas, and connects each control
 * and button to a handler of the class. The constructor creates the pages first. It then calls
 * bindNumbers and builds the status label and button row. After that it sets up the test-panel
 * timer, takes a snapshot of the live desktop parameters, fills the resolution list, and last
 * starts a worker thread that measures processor speed. The worker passes its result back to the
 * dialog's thread through a queued call guarded by a QPointer, and the destructor joins that
 * thread. Each non-spontaneous show refreshes the controls through UpDateLocalSettings, and two
 * helpers mark a caption red through a dynamic property.
 */
#include "ui/system/local_settings_window.h"

#include "core/base/program_state.h"
#include "core/system/resolution_rules.h"
#include "ui/common/app_context.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace gestalo::ui {

namespace {

// Creates a captioned group box owned by parent and gives it an object name.
QGroupBox* makeGroup(QWidget* parent, const QString& caption, const QString& name)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    return group;
}

// Each radio button's id equals its index in items, and the buttons fill a grid row by row with
// the given number of columns. For example, three items with columns 3 sit in row 0 at columns 0,
// 1 and 2, while columns 1 stacks them in one column. columns must be positive because it divides
// the index. The grid becomes box's layout, so box must not already have one.
QButtonGroup* makeRadioGroup(QGroupBox* box, const QStringList& items, const QString& name, int columns = 1)
{
    auto* group = new QButtonGroup(box);
    group->setObjectName(name);
    auto* layout = new QGridLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        button->setObjectName(name + "Item" + QString::number(i));
        group->addButton(button, i);
        layout->addWidget(button, i / columns, i % columns);
    }
    return group;
}

// The range is set before the value, so the value is clamped to the new range and not to the
// default 0..99. The double-click slider (1..100, value 100) would otherwise end at 99.
QSlider* makeSlider(QWidget* parent, const QString& name, int minimum, int maximum, int value)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setTickPosition(QSlider::TicksBelow);
    return slider;
}

QSpinBox* makeThresholdEdit(QWidget* parent, const QString& name, int value)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // Values outside 0..20 are clamped by the spin box. The defaults are 6 and 10.
    spin->setRange(0, 20);
    spin->setValue(value);
    // The value is chosen with the arrows only, as the up-down buttons allow.
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    return spin;
}

} // namespace

// The dialog keeps references to the context, warning dialog and parameters, so those objects must
// outlive it. Only the profile path is owned.
LocalSettingsWindow::LocalSettingsWindow(AppContext& context, WarningDialog& warning,
    core::SystemParameters& parameters, std::filesystem::path profileFile, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_warning(warning)
    , m_parameters(parameters)
    , m_profileFile(std::move(profileFile))
{
    setObjectName("CaptionSettingsForm");
    setWindowTitle("Local Settings");
    // Together with the SetFixedSize constraint below, this keeps the user from resizing the
    // window.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName("PageControl1");
    m_pages->addTab(createPointingPage(), "Pointing Device");
    m_pages->addTab(createDisplayPage(), "Display and Visual");
    m_pages->addTab(createKeyboardPage(), "Keyboard");
    m_pages->addTab(createAdvancedPage(), "Advanced");
    // Called only after all four pages and their member widgets exist.
    bindNumbers();

    m_machineLabel = new QLabel(this);
    m_machineLabel->setObjectName("LabelMachine");

    m_applyButton = new QPushButton("Apply and save settings", this);
    m_applyButton->setObjectName("BitBtn1");
    m_dontKnowButton = new QPushButton("I don't know what to do", this);
    m_dontKnowButton->setObjectName("BitBtn3");
    m_saveButton = new QPushButton("Save Profile", this);
    m_saveButton->setObjectName("BitBtn2");
    // The button is hidden, but its click is still connected to saveProfile.
    m_saveButton->setVisible(false);
    m_restoreButton = new QPushButton("Restore", this);
    m_restoreButton->setObjectName("ButtonRestore");
    m_restoreButton->setToolTip("Put back the settings the desktop had when the program started");
    connect(m_applyButton, &QPushButton::clicked, this, &LocalSettingsWindow::applyAndSave);
    // This button is wired to storeSystemValues.
    connect(m_dontKnowButton, &QPushButton::clicked, this, &LocalSettingsWindow::storeSystemValues);
    connect(m_saveButton, &QPushButton::clicked, this, &LocalSettingsWindow::saveProfile);
    connect(m_restoreButton, &QPushButton::clicked, this, &LocalSettingsWindow::restoreDesktop);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_applyButton);
    buttons->addWidget(m_dontKnowButton);
    buttons->addWidget(m_saveButton);
    buttons->addStretch(1);
    buttons->addWidget(m_restoreButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(m_machineLabel);
    layout->addLayout(buttons);
    // The dialog's size follows the layout's size hint and cannot be changed by dragging.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The timer repeats, but its handler stops it on the first timeout, so each start gives one
    // reset 750 ms later. start() on a running timer restarts the countdown, so a second
    // double-click within 750 ms delays the reset.
    m_panelTimer = new QTimer(this);
    m_panelTimer->setObjectName("Timer1");
    m_panelTimer->setInterval(750);
    connect(m_panelTimer, &QTimer::timeout, this, [this] {
        m_testPanel->setStyleSheet("QFrame#Panel1 { background: #ffffff; }");
        m_panelTimer->stop();
    });
    m_panelTimer->start(); // once after creation too; the panel starts white either way

    // The live parameters are captured once, at construction. The Restore button's tooltip
    // promises to return the desktop to this state.
    m_sessionStart = m_parameters.captureLive();
    DisplaySettings();
    // Started last. Its callback writes m_machineLabel, which already exists at this point.
    startMachineProbe();
}

// The probe thread is joined because destroying a joinable std::thread calls std::terminate.
// Closing can therefore block until the measurement ends.
LocalSettingsWindow::~LocalSettingsWindow()
{
    if (m_probe.joinable())
        m_probe.join();
}

// Lays out six groups in a three-row, two-column grid. The slider, label and edit defaults agree
// with each other from the start, for example a sensitivity of 10 and a double-click time of 100.
QWidget* LocalSettingsWindow::createPointingPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabSheetPointingDevice");
    auto* grid = new QGridLayout(page);

    auto* deviceBox = makeGroup(page, "Device Type", "GroupPointingDeviceType");
    m_deviceType = makeRadioGroup(deviceBox, { "Mouse", "Touchscreen" }, "RadioGroupPointingDeviceType");
    // idClicked passes the button id: 0 for Mouse, 1 for Touchscreen.
    connect(m_deviceType, &QButtonGroup::idClicked, this, &LocalSettingsWindow::pointingDeviceClicked);

    m_groupHanded = makeGroup(page, "Right/Left Handed", "GroupLeftHanded");
    m_handed = makeRadioGroup(m_groupHanded, { "Right Handed", "Left Handed" }, "RadioGroupLeftHanded");
    connect(m_handed, &QButtonGroup::idClicked, this, &LocalSettingsWindow::handednessClicked);

    m_groupThresholds = makeGroup(page, "Acceleration Thresholds", "GroupBoxThresholds");
    auto* thresholds = new QFormLayout(m_groupThresholds);
    m_threshold1 = makeThresholdEdit(m_groupThresholds, "EditMouseThreshold1", 6);
    m_threshold2 = makeThresholdEdit(m_groupThresholds, "EditMouseThreshold2", 10);
    thresholds->addRow("Threshold 1:", m_threshold1);
    thresholds->addRow("Threshold 2:", m_threshold2);

    m_groupAcceleration = makeGroup(page, "Acceleration", "GroupMouseAcceleration");
    // With columns 3 the three acceleration choices share one row, and their ids 0..2 match the
    // numbers in their captions.
    m_acceleration = makeRadioGroup(m_groupAcceleration,
        { "0 (No acceleration)", "1 (x2 normal speed)", "2 (x4 normal speed)" }, "RadioGroupMouseAcceleration", 3);

    m_groupMouseSpeed = makeGroup(page, "Sensitivity [1..20]", "GroupBoxMouseSpeed");
    auto* speed = new QVBoxLayout(m_groupMouseSpeed);
    m_labelMouseSpeed = new QLabel("Mouse Sensitivity: 10", m_groupMouseSpeed);
    m_labelMouseSpeed->setObjectName("LabelMouseSpeed");
    m_mouseSpeed = makeSlider(m_groupMouseSpeed, "TrackBarMouseSpeed", 1, 20, 10);
    speed->addWidget(m_labelMouseSpeed);
    speed->addWidget(m_mouseSpeed);

    m_groupDoubleClickTime = makeGroup(page, "Double Click Time (in msec)", "GroupBoxDoubleClickTime");
    auto* doubleClick = new QGridLayout(m_groupDoubleClickTime);
    // The slider and the edit both start at 100. They are connected only after these values are
    // set, so setup fires neither slot.
    m_doubleClickSpeed = makeSlider(m_groupDoubleClickTime, "TrackBarDoubleClickSpeed", 1, 100, 100);
    m_doubleClickTime = new QLineEdit("100", m_groupDoubleClickTime);
    m_doubleClickTime->setObjectName("EditDoubleClickTime");
    m_testPanel = new QFrame(m_groupDoubleClickTime);
    m_testPanel->setObjectName("Panel1");
    m_testPanel->setFrameShape(QFrame::StyledPanel);
    m_testPanel->setMinimumSize(90, 60);
    m_testPanel->setStyleSheet("QFrame#Panel1 { background: #ffffff; }");
    // The filter routes the panel's double-clicks to eventFilter.
    m_testPanel->installEventFilter(this);
    auto* testLabel = new QLabel("Test here", m_testPanel);
    testLabel->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(m_testPanel))->addWidget(testLabel);
    doubleClick->addWidget(new QLabel("Select:", m_groupDoubleClickTime), 0, 0);
    doubleClick->addWidget(m_doubleClickSpeed, 0, 1);
    doubleClick->addWidget(new QLabel("or type:", m_groupDoubleClickTime), 1, 0);
    doubleClick->addWidget(m_doubleClickTime, 1, 1);
    // The test panel spans both rows in column 2, beside the slider and the edit.
    doubleClick->addWidget(m_testPanel, 0, 2, 2, 1);
    connect(m_doubleClickSpeed, &QSlider::valueChanged, this, &LocalSettingsWindow::doubleClickSpeedChanged);
    // textChanged also fires when code sets the text, unlike the textEdited used for the diagonal.
    connect(m_doubleClickTime, &QLineEdit::textChanged, this, &LocalSettingsWindow::doubleClickTimeEdited);

    grid->addWidget(deviceBox, 0, 0);
    grid->addWidget(m_groupHanded, 0, 1);
    grid->addWidget(m_groupThresholds, 1, 0);
    grid->addWidget(m_groupAcceleration, 1, 1);
    grid->addWidget(m_groupMouseSpeed, 2, 0);
    grid->addWidget(m_groupDoubleClickTime, 2, 1);
    return page;
}

// Builds one column of groups: diagonal, resolution, cursor size, accessibility, and the shadow
// check box.
QWidget* LocalSettingsWindow::createDisplayPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabSheetDisplay");
    auto* column = new QVBoxLayout(page);

    m_groupDiagonal = makeGroup(page, "Screen Physical Size", "GroupBoxScreenDiagonal");
    auto* diagonal = new QHBoxLayout(m_groupDiagonal);
    m_diagonal = new QLineEdit("22", m_groupDiagonal);
    m_diagonal->setObjectName("EditScreenDiagonal");
    diagonal->addWidget(new QLabel("Diagonal:", m_groupDiagonal));
    diagonal->addWidget(m_diagonal);
    diagonal->addWidget(new QLabel("(Type the physical diagonal of the screen in inches).", m_groupDiagonal), 1);
    // textEdited fires only on user typing, so setting the diagonal from code does not call
    // diagonalEdited.
    connect(m_diagonal, &QLineEdit::textEdited, this, &LocalSettingsWindow::diagonalEdited);

    m_groupResolution = makeGroup(page, "Screen Resolution", "GroupBoxScreenResolution");
    auto* resolution = new QHBoxLayout(m_groupResolution);
    m_resolutions = new QComboBox(m_groupResolution);
    m_resolutions->setObjectName("ComboBoxScreenResolution");
    // The placeholder is not an item. The combo starts empty with the current index at -1 until
    // DisplaySettings adds modes.
    m_resolutions->setPlaceholderText("Please Select...");
    m_resolutions->setMinimumWidth(160);
    resolution->addWidget(new QLabel("Change to:", m_groupResolution));
    resolution->addWidget(m_resolutions, 1);
    // activated fires only on a user choice, including picking the item that is already selected.
    connect(m_resolutions, &QComboBox::activated, this, &LocalSettingsWindow::resolutionSelected);

    m_groupCursorSize = makeGroup(page, "Cursor Size", "GroupCursorSize");
    auto* cursor = new QHBoxLayout(m_groupCursorSize);
    m_cursorSize = new QButtonGroup(m_groupCursorSize);
    m_cursorSize->setObjectName("RadioGroupCursorSize");
    int id = 0;
    for (const char* item : { "32x32", "64x64", "Other" }) {
        auto* button = new QRadioButton(item, m_groupCursorSize);
        button->setObjectName("RadioGroupCursorSizeItem" + QString::number(id));
        // The ids are 0 for 32x32, 1 for 64x64 and 2 for Other. The size edit starts disabled with
        // "0".
        m_cursorSize->addButton(button, id++);
        cursor->addWidget(button);
    }
    m_cursorSizeEdit = new QLineEdit("0", m_groupCursorSize);
    m_cursorSizeEdit->setObjectName("EditCursorSize");
    m_cursorSizeEdit->setEnabled(false);
    cursor->addWidget(m_cursorSizeEdit);
    connect(m_cursorSize, &QButtonGroup::idClicked, this, &LocalSettingsWindow::cursorSizeClicked);
    connect(m_cursorSizeEdit, &QLineEdit::textEdited, this, &LocalSettingsWindow::cursorSizeEdited);

    auto* accessibility = makeGroup(page, "Accessibility Options", "GroupBoxAccessibility");
    auto* access = new QHBoxLayout(accessibility);
    auto* note = new QLabel(
        "If accessiblity options are enabled, you may want to disable them during a capturing session.", accessibility);
    note->setWordWrap(true);
    m_disableAccessibility = new QPushButton("Disable all accessibility features", accessibility);
    m_disableAccessibility->setObjectName("Button2");
    access->addWidget(note, 1);
    access->addWidget(m_disableAccessibility);
    connect(m_disableAccessibility, &QPushButton::clicked, this, &LocalSettingsWindow::disableAccessibility);

    m_cursorShadow = new QCheckBox("Cursor Shadow ON/OFF", page);
    m_cursorShadow->setObjectName("CheckBoxCursorShadow");
    m_cursorShadow->setChecked(true);
    // clicked fires on user clicks but not on setChecked from code.
    connect(m_cursorShadow, &QCheckBox::clicked, this, &LocalSettingsWindow::cursorShadowClicked);

    column->addWidget(m_groupDiagonal);
    column->addWidget(m_groupResolution);
    column->addWidget(m_groupCursorSize);
    column->addWidget(accessibility);
    column->addWidget(m_cursorShadow);
    column->addStretch(1);
    return page;
}

// Builds a column with the keyboard type, repeat-rate and delay groups, plus a free edit for
// trying the settings.
QWidget* LocalSettingsWindow::createKeyboardPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabSheetKeyboard");
    auto* column = new QVBoxLayout(page);

    m_groupKeyboardType = makeGroup(page, "Type", "GroupBoxKeyboardType");
    m_keyboardType = new QComboBox(m_groupKeyboardType);
    m_keyboardType->setObjectName("ComboBoxKeyboardType");
    m_keyboardType->setPlaceholderText("Please Select");
    for (const std::string& name : core::keyboardTypeNames())
        m_keyboardType->addItem(QString::fromStdString(name));
    (new QHBoxLayout(m_groupKeyboardType))->addWidget(m_keyboardType);
    connect(m_keyboardType, &QComboBox::activated, this, &LocalSettingsWindow::keyboardTypeSelected);

    m_groupKeyboardSpeed = makeGroup(page, "Speed", "GroupBoxKeyboardSpeed");
    auto* speed = new QVBoxLayout(m_groupKeyboardSpeed);
    m_labelKeyboardSpeed = new QLabel("Keyboard Repeat Rate: ", m_groupKeyboardSpeed);
    m_labelKeyboardSpeed->setObjectName("LabelKeyBoardSpeed");
    // The repeat-rate slider runs from 0 to 31 and the delay slider from 0 to 3, both starting at
    // 0.
    m_keyboardSpeed = makeSlider(m_groupKeyboardSpeed, "TrackBarKeyBoardSpeed", 0, 31, 0);
    speed->addWidget(m_labelKeyboardSpeed);
    speed->addWidget(m_keyboardSpeed);

    m_groupKeyboardDelay = makeGroup(page, "Delay", "GroupBoxKeyboardDelay");
    auto* delay = new QVBoxLayout(m_groupKeyboardDelay);
    m_labelKeyboardDelay = new QLabel("Keyboard Delay Time:", m_groupKeyboardDelay);
    m_labelKeyboardDelay->setObjectName("LabelKeyBoardRepeatRate");
    m_keyboardDelay = makeSlider(m_groupKeyboardDelay, "TrackBarKeyBoardDelay", 0, 3, 0);
    delay->addWidget(m_labelKeyboardDelay);
    delay->addWidget(m_keyboardDelay);

    auto* test = makeGroup(page, "Test Keyboard Settings here", "GroupBoxKeyboardTest");
    auto* testEdit = new QLineEdit(test);
    // Only for typing tests. No member keeps this edit.
    testEdit->setObjectName("EditKeyboardTest");
    (new QHBoxLayout(test))->addWidget(testEdit);

    column->addWidget(m_groupKeyboardType);
    column->addWidget(m_groupKeyboardSpeed);
    column->addWidget(m_groupKeyboardDelay);
    column->addWidget(test);
    column->addStretch(1);
    return page;
}

// Builds one area group from prefix, naming its widgets from it, for example "TrackBar" + prefix +
// "Width". Both sliders run 1..15 and start at designed, as do the label texts. The returned
// struct holds only pointers to widgets owned by the group.
LocalSettingsWindow::AreaControls LocalSettingsWindow::createArea(
    QWidget* parent, const QString& caption, const QString& prefix, int designed)
{
    AreaControls area;
    area.group = makeGroup(parent, caption, "GroupBox" + prefix);
    auto* grid = new QGridLayout(area.group);
    area.widthLabel = new QLabel("Width: " + QString::number(designed), area.group);
    area.widthLabel->setObjectName("Label" + prefix + "Width");
    area.heightLabel = new QLabel("Height: " + QString::number(designed), area.group);
    area.heightLabel->setObjectName("Label" + prefix + "Height");
    area.width = makeSlider(area.group, "TrackBar" + prefix + "Width", 1, 15, designed);
    area.height = makeSlider(area.group, "TrackBar" + prefix + "Height", 1, 15, designed);
    area.squared = new QCheckBox("Squared", area.group);
    area.squared->setObjectName("CheckBox" + prefix + "Squared");
    // The preview shape sits in a box of the largest size it can take.
    auto* previewBox = new QFrame(area.group);
    // previewBox has no layout, so the shape's position comes only from setAreaShape. At most 15
    // of its 19 pixels are ever used.
    previewBox->setFixedSize(19, 19);
    area.shape = new QFrame(previewBox);
    area.shape->setObjectName("Shape" + prefix);
    area.shape->setStyleSheet("background: #000000;");
    // With designed 5, the preview starts as a black 5x5 square in the top-left corner.
    setAreaShape(area, designed, designed);
    grid->addWidget(area.widthLabel, 0, 0);
    grid->addWidget(area.width, 0, 1);
    grid->addWidget(area.heightLabel, 1, 0);
    grid->addWidget(area.height, 1, 1);
    grid->addWidget(new QLabel("Preview size", area.group), 0, 2);
    grid->addWidget(previewBox, 1, 2);
    grid->addWidget(area.squared, 2, 0, 1, 3);
    return area;
}

QWidget* LocalSettingsWindow::createAdvancedPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabSheetAdvanced");
    auto* column = new QVBoxLayout(page);
    // The double-click area starts at 5 and the drag area at 4.
    m_doubleClickArea = createArea(page, "Double Click Area", "DoubleClickArea", 5);
    m_dragArea = createArea(page, "Drag Area", "DragArea", 4);
    // The lambdas capture a reference to m_values, which lives as long as the dialog, the object
    // that owns these connections.
    auto& values = m_values;
    // Both areas share the width, height and squared handlers. Each lambda passes its area's
    // widgets, its XML and LS width and height fields, and its squared flag. The connections come
    // after the assignments above, so the slider pointers are already set. valueChanged also fires
    // on setValue from code.
    connect(m_doubleClickArea.width, &QSlider::valueChanged, this, [this, &values] {
        areaWidthChanged(m_doubleClickArea, values.XMLDoubleClickAreaWidth, values.XMLDoubleClickAreaHeight,
            values.LSDoubleClickAreaWidth, values.LSDoubleClickAreaHeight, m_DoubleClickAreaSquared);
    });
    connect(m_doubleClickArea.height, &QSlider::valueChanged, this, [this, &values] {
        areaHeightChanged(m_doubleClickArea, values.XMLDoubleClickAreaWidth, values.XMLDoubleClickAreaHeight,
            values.LSDoubleClickAreaWidth, values.LSDoubleClickAreaHeight, m_DoubleClickAreaSquared);
    });
    connect(m_doubleClickArea.squared, &QCheckBox::clicked, this,
        [this] { areaSquaredClicked(m_doubleClickArea, m_DoubleClickAreaSquared); });
    connect(m_dragArea.width, &QSlider::valueChanged, this, [this, &values] {
        areaWidthChanged(m_dragArea, values.XMLDragAreaWidth, values.XMLDragAreaHeight, values.LSDragAreaWidth,
            values.LSDragAreaHeight, m_DragAreaSquared);
    });
    connect(m_dragArea.height, &QSlider::valueChanged, this, [this, &values] {
        areaHeightChanged(m_dragArea, values.XMLDragAreaWidth, values.XMLDragAreaHeight, values.LSDragAreaWidth,
            values.LSDragAreaHeight, m_DragAreaSquared);
    });
    connect(
        m_dragArea.squared, &QCheckBox::clicked, this, [this] { areaSquaredClicked(m_dragArea, m_DragAreaSquared); });
    column->addWidget(m_doubleClickArea.group);
    column->addWidget(m_dragArea.group);
    column->addStretch(1);
    return page;
}

void LocalSettingsWindow::setAreaShape(AreaControls& area, int width, int height)
{
    // The geometry is relative to the preview box and anchored at its top-left corner. Width 7 and
    // height 3 draw a 7x3 bar at the top.
    area.shape->setGeometry(0, 0, width, height);
}

void LocalSettingsWindow::startMachineProbe()
{
    // The processor measurement sleeps half a second: off the window's thread.
    const QString name = QString::fromStdString(m_parameters.desktop().computerName());
    // A 64-bit build runs only on a 64-bit system; a 32-bit one asks.
    const bool is64 = sizeof(void*) == 8 || m_parameters.desktop().is64BitOS();
    QPointer<LocalSettingsWindow> self(this);
    platform::DesktopSettings* desktop = &m_parameters.desktop();
    // Must run once. Assigning a new thread over a joinable m_probe calls std::terminate.
    m_probe = std::thread([self, desktop, name, is64] {
        const double mhz = desktop->measureCpuSpeedMHz();
        // The queued call runs on the dialog's thread. If the dialog is already gone, the QPointer
        // check drops it.
        QMetaObject::invokeMethod(
            self.data(),
            [self, mhz, name, is64] {
                if (!self)
                    return;
                self->m_context.state.CPUSpeed = mhz;
                // The speed is rounded with lround, so 2893.6 shows as 2894 MHz, followed by 64
                // bit or 32 bit.
                self->m_machineLabel->setText("Local Settings on: " + name + " (" + QString::number(std::lround(mhz))
                    + " MHz), " + (is64 ? "64 bit" : "32 bit"));
            },
            Qt::QueuedConnection);
    });
}

// Walks the distinct width and height pairs of the display modes and skips any pair whose item
// text already exists in the combo. Each new item is appended to the combo together with one
// SearchResolutions entry, in the same order. A second call adds no duplicate texts.
void LocalSettingsWindow::DisplaySettings()
{
    auto& resolutions = m_context.state.SearchResolutions;
    for (const auto& [width, height] : core::distinctResolutions(m_parameters.desktop().displayModes())) {
        const QString text = QString::fromStdString(core::resolutionItemText(width, height));
        if (m_resolutions->findText(text, Qt::MatchExactly) >= 0)
            continue;
        m_resolutions->addItem(text);
        resolutions.emplace_back(width, height);
    }
}

void LocalSettingsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window. Only a
    // show started by the program refreshes the controls.
    if (!event->spontaneous())
        UpDateLocalSettings();
}

bool LocalSettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on the test panel, at the toolkit's double-click time, flashes it.
    if (watched == m_testPanel && event->type() == QEvent::MouseButtonDblClick) {
        m_testPanel->setStyleSheet("QFrame#Panel1 { background: #0000ff; }");
        m_panelTimer->start();
    }
    // The event is always passed on, so the panel still receives it.
    return QDialog::eventFilter(watched, event);
}

// An unset property converts to false.
bool LocalSettingsWindow::captionIsRed(const QWidget* group) { return group->property("captionRed").toBool(); }

void LocalSettingsWindow::setCaptionRed(QWidget* group, bool red)
{
    group->setProperty("captionRed", red);
    // Group boxes color only their title. Any other widget, such as the shadow check box, is
    // styled through the QCheckBox selector.
    const QString selector = qobject_cast<QGroupBox*>(group) ? "QGroupBox::title" : "QCheckBox";
    // Clearing sets an empty style sheet, which also removes any other style set on that widget.
    group->setStyleSheet(red ? selector + " { color: #ff0000; }" : QString());
}

} // namespace gestalo::ui
