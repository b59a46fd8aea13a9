// The local settings window's refresh, apply, save and control handlers.

#include "ui/system/local_settings_window.h"

#include "core/base/error.h"
#include "core/base/number_text.h"
#include "core/base/program_state.h"
#include "core/system/resolution_rules.h"
#include "platform/user_dialogs.h"
#include "ui/common/app_context.h"
#include "ui/common/warning_dialog.h"
#include "ui/system/resolution_change.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <system_error>

namespace gestalo::ui {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

std::string attribute(const std::map<std::string, std::string>& attributes, const char* name)
{
    const auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

bool fileExists(const std::filesystem::path& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

// Sets a control without running its handler.
template <typename Widget, typename Setter, typename Value>
void setSilently(Widget* widget, Setter setter, const Value& value)
{
    const QSignalBlocker blocker(widget);
    (widget->*setter)(value);
}

void checkSilently(QButtonGroup* group, int id)
{
    const QSignalBlocker blocker(group);
    if (QAbstractButton* button = group->button(id))
        button->setChecked(true);
}

} // namespace

template <typename Command> void LocalSettingsWindow::guarded(Command command)
{
    try {
        command();
    } catch (const core::Error& error) {
        m_context.dialogs.showMessage(error.what());
    }
}

bool LocalSettingsWindow::confirm(const QString& question)
{
    m_warning.setText(question);
    return m_warning.exec() == QDialog::Accepted;
}

void LocalSettingsWindow::UpDateLocalSettings()
{
    guarded([this] { refresh(); });
}

void LocalSettingsWindow::refresh()
{
    if (!fileExists(m_profileFile)) {
        m_context.dialogs.showMessage(core::kProfileNotFoundAtShow);
        return;
    }
    const auto profile = core::readProfileAttributes(m_profileFile);
    auto& v = m_values;
    auto& p = m_parameters;

    v.XMLPointingDeviceType = attribute(profile, "PointingDevice");
    v.LSPointingDeviceType = v.XMLPointingDeviceType;
    checkSilently(m_deviceType, v.XMLPointingDeviceType == "Mouse" ? 0 : 1);

    v.XMLLeftRightHanded = attribute(profile, "LeftRightHanded");
    v.LSLeftRightHanded = p.buttonsSwapped() ? "Left Handed" : "Right Handed";
    const bool left = v.XMLLeftRightHanded == "Left Handed";
    m_groupHanded->setTitle(left ? "Right/Left Handed (Currently set to Left Handed)"
                                 : "Right/Left Handed (Currently set to Right Handed)");
    checkSilently(m_handed, left ? 1 : 0);
    setCaptionRed(m_groupHanded, v.XMLLeftRightHanded != v.LSLeftRightHanded);

    v.XMLMouseThreshold1 = attribute(profile, "MouseThreshold1");
    v.XMLMouseThreshold2 = attribute(profile, "MouseThreshold2");
    v.LSMouseThreshold1 = p.mouseThreshold(1);
    v.LSMouseThreshold2 = p.mouseThreshold(2);
    setSilently(m_threshold1, &QSpinBox::setValue, core::profileInt(v.XMLMouseThreshold1));
    setSilently(m_threshold2, &QSpinBox::setValue, core::profileInt(v.XMLMouseThreshold2));
    m_groupThresholds->setTitle(q("Acceleration Thresholds (Currently set to Threshold1: " + v.LSMouseThreshold1
        + ", Threshold2: " + v.LSMouseThreshold2 + ")"));
    setCaptionRed(
        m_groupThresholds, v.XMLMouseThreshold1 != v.LSMouseThreshold1 || v.XMLMouseThreshold2 != v.LSMouseThreshold2);

    v.XMLMouseAcceleration = attribute(profile, "MouseAcceleration");
    v.LSMouseAcceleration = p.GetMouseAcceleration();
    checkSilently(m_acceleration, core::profileInt(v.XMLMouseAcceleration));
    m_groupAcceleration->setTitle(q("Acceleration (Currently set to " + v.LSMouseAcceleration + ")"));
    setCaptionRed(m_groupAcceleration, v.XMLMouseAcceleration != v.LSMouseAcceleration);

    v.XMLCursorSpeed = attribute(profile, "CursorSpeed");
    v.LSCursorSpeed = std::to_string(p.GetMouseSpeed());
    setSilently(m_mouseSpeed, &QSlider::setValue, core::profileInt(v.XMLCursorSpeed));
    m_groupMouseSpeed->setTitle(q("Speed (Currently set to " + v.LSCursorSpeed + ")"));
    m_labelMouseSpeed->setText(q("Mouse Sensitivity: " + v.XMLCursorSpeed));
    setCaptionRed(m_groupMouseSpeed, v.XMLCursorSpeed != v.LSCursorSpeed);

    v.XMLDoubleClickTime = attribute(profile, "DoubleClickTime");
    setSilently(m_doubleClickTime, &QLineEdit::setText, q(v.XMLDoubleClickTime));
    v.LSDoubleClickTime = std::to_string(p.doubleClickTimeMs());
    setSilently(m_doubleClickSpeed, &QSlider::setValue, core::profileInt(v.XMLDoubleClickTime) / 10);
    m_groupDoubleClickTime->setTitle(q("Double Click Time (in msec, currently set to " + v.LSDoubleClickTime + ")"));
    setCaptionRed(m_groupDoubleClickTime, v.XMLDoubleClickTime != v.LSDoubleClickTime);

    m_context.state.XMLScreenDiagonal = core::profileFloat(attribute(profile, "ScreenDiagonal"));
    setSilently(m_diagonal, &QLineEdit::setText, q(core::diagonalText(m_context.state.XMLScreenDiagonal)));
    const int screenWidth = p.screenWidth();
    const int screenHeight = p.screenHeight();
    v.LSScreenResolutionX = std::to_string(screenWidth);
    v.LSScreenResolutionY = std::to_string(screenHeight);
    m_groupDiagonal->setTitle("Screen Physical Diagonal (Currently set to diagonal: <unknown>)");

    v.XMLScreenResolutionX = attribute(profile, "ScreenResolutionX");
    v.XMLScreenResolutionY = attribute(profile, "ScreenResolutionY");
    const QString wanted = q(core::resolutionItemText(v.XMLScreenResolutionX, v.XMLScreenResolutionY));
    bool matched = false;
    for (int i = 0; i < m_resolutions->count(); ++i) {
        if (m_resolutions->itemText(i) == wanted) {
            setSilently(m_resolutions, &QComboBox::setCurrentIndex, i); // the last equal item wins
            matched = true;
        }
    }
    m_groupResolution->setTitle(q(core::resolutionGroupCaption(screenWidth, screenHeight)));
    m_context.state.ResolutionsIndex = m_resolutions->currentIndex();
    setCaptionRed(m_groupResolution,
        !matched || core::resolutionItemText(v.LSScreenResolutionX, v.LSScreenResolutionY) != wanted.toStdString());

    v.XMLCursorSize = attribute(profile, "CursorSize");
    v.LSCursorSize = p.cursorSizeText();
    const int cursorItem = v.XMLCursorSize == "32x32" ? 0 : v.XMLCursorSize == "64x64" ? 1 : 2;
    checkSilently(m_cursorSize, cursorItem);
    m_cursorSizeEdit->setEnabled(cursorItem == 2);
    if (cursorItem == 2)
        setSilently(m_cursorSizeEdit, &QLineEdit::setText, q(v.XMLCursorSize));
    m_groupCursorSize->setTitle(
        q("Cursor Size (Currently set to " + v.LSCursorSize + ". Other sizes are not supported.)"));
    setCaptionRed(m_groupCursorSize, v.XMLCursorSize != v.LSCursorSize);

    v.XMLCursorShadow = attribute(profile, "CursorShadow");
    const bool shadow = p.GetMouseShadow() == 1;
    v.LSCursorShadow = shadow ? "1" : "0";
    setSilently(m_cursorShadow, &QCheckBox::setChecked, shadow);
    m_cursorShadow->setText(
        shadow ? "Cursor Shadow ON/OFF (Currently set to: ON)" : "Cursor Shadow ON/OFF (Currently set to: OFF)");
    setCaptionRed(m_cursorShadow, v.XMLCursorShadow != v.LSCursorShadow);

    v.XMLKeyboardType = attribute(profile, "KeyboardType");
    const int keyboardType = p.keyboardType();
    v.LSKeyboardType = std::to_string(keyboardType);
    const int keyboardItem = m_keyboardType->findText(q(v.XMLKeyboardType), Qt::MatchExactly);
    if (keyboardItem >= 0)
        setSilently(m_keyboardType, &QComboBox::setCurrentIndex, keyboardItem);
    const std::string systemKeyboard = core::keyboardTypeName(keyboardType);
    m_groupKeyboardType->setTitle(q("Type (Currently set to: " + systemKeyboard + ")"));
    setCaptionRed(m_groupKeyboardType, systemKeyboard != v.XMLKeyboardType);

    v.XMLKeyboardSpeed = attribute(profile, "KeyboardSpeed");
    v.LSKeyboardSpeed = std::to_string(p.GetKeyBoardSpeed());
    setSilently(m_keyboardSpeed, &QSlider::setValue, core::profileInt(v.XMLKeyboardSpeed));
    m_labelKeyboardSpeed->setText("Change Repeat Rate to: " + QString::number(m_keyboardSpeed->value()));
    m_groupKeyboardSpeed->setTitle(q("Keyboard Speed (Currently set to: " + v.LSKeyboardSpeed + ")"));
    setCaptionRed(m_groupKeyboardSpeed, v.XMLKeyboardSpeed != v.LSKeyboardSpeed);

    v.XMLKeyboardDelay = attribute(profile, "KeyboardDelay");
    v.LSKeyboardDelay = std::to_string(p.GetKeyBoardDelay());
    setSilently(m_keyboardDelay, &QSlider::setValue, core::profileInt(v.XMLKeyboardDelay));
    m_groupKeyboardDelay->setTitle(q("Delay Time (Currently set to " + v.LSKeyboardDelay + ")"));
    m_labelKeyboardDelay->setText("Change Delay Time to: " + QString::number(m_keyboardDelay->value()));
    setCaptionRed(m_groupKeyboardDelay, v.XMLKeyboardDelay != v.LSKeyboardDelay);

    struct AreaRefresh {
        AreaControls& area;
        std::string& profileWidth;
        std::string& profileHeight;
        std::string& systemWidth;
        std::string& systemHeight;
        const char* widthName;
        const char* heightName;
        int systemWidthValue;
        int systemHeightValue;
        const char* caption;
    };
    for (AreaRefresh a : {
             AreaRefresh { m_doubleClickArea, v.XMLDoubleClickAreaWidth, v.XMLDoubleClickAreaHeight,
                 v.LSDoubleClickAreaWidth, v.LSDoubleClickAreaHeight, "DoubleClickAreaWidth", "DoubleClickAreaHeight",
                 p.GetDoubleClickWidth(), p.GetDoubleClickHeight(), "Double Click Area" },
             AreaRefresh { m_dragArea, v.XMLDragAreaWidth, v.XMLDragAreaHeight, v.LSDragAreaWidth, v.LSDragAreaHeight,
                 "DragAreaWidth", "DragAreaHeight", p.GetDragWidth(), p.GetDragHeight(), "Drag Area" },
         }) {
        a.profileWidth = attribute(profile, a.widthName);
        a.profileHeight = attribute(profile, a.heightName);
        a.systemWidth = std::to_string(a.systemWidthValue);
        a.systemHeight = std::to_string(a.systemHeightValue);
        const int width = core::profileInt(a.profileWidth);
        const int height = core::profileInt(a.profileHeight);
        setSilently(a.area.width, &QSlider::setValue, width);
        setSilently(a.area.height, &QSlider::setValue, height);
        setAreaShape(a.area, width, height);
        a.area.group->setTitle(
            q(std::string(a.caption) + " (Currently set to: " + a.systemWidth + " by " + a.systemHeight + ")"));
        a.area.widthLabel->setText(q("Width: " + a.profileWidth));
        a.area.heightLabel->setText(q("Height: " + a.profileHeight));
        setCaptionRed(a.area.group, a.profileWidth != a.systemWidth || a.profileHeight != a.systemHeight);
    }
}

void LocalSettingsWindow::MakeSystemSettingsChanges()
{
    guarded([this] { apply(); });
}

void LocalSettingsWindow::apply()
{
    auto& v = m_values;
    auto& p = m_parameters;

    // The profile follows a confirmed change, or the save after it would
    // record the hand the desktop no longer uses.
    const bool swapped = p.buttonsSwapped();
    if (m_handed->checkedId() == 1 && !swapped) {
        if (confirm("Are you sure you want to change mouse settings for Left-Handed?")) {
            p.swapMouseButtons(true);
            v.XMLLeftRightHanded = v.LSLeftRightHanded = "Left Handed";
        }
    } else if (m_handed->checkedId() == 0 && swapped) {
        if (confirm("Are you sure you want to change mouse settings for Right-Handed?")) {
            p.swapMouseButtons(false);
            v.XMLLeftRightHanded = v.LSLeftRightHanded = "Right Handed";
        }
    }
    p.SetMouseAcceleration(v.XMLMouseAcceleration);
    p.setMouseThreshold(1, core::profileInt(v.XMLMouseThreshold1));
    p.setMouseThreshold(2, core::profileInt(v.XMLMouseThreshold2));
    p.SetMouseSpeed(core::profileInt(v.XMLCursorSpeed));
    p.setDoubleClickTimeMs(core::profileInt(v.XMLDoubleClickTime));

    // Nothing selected: no resolution to go to.
    const auto& resolutions = m_context.state.SearchResolutions;
    const int index = m_context.state.ResolutionsIndex;
    if (index >= 0 && index < static_cast<int>(resolutions.size())) {
        const auto& [width, height] = resolutions[index];
        if (confirm(q("Are you sure you want to change resolution to " + width + " x " + height + "?")))
            ChangeResolution(p.desktop(), core::profileInt(width), core::profileInt(height), this);
    }

    p.SetMouseShadow(m_cursorShadow->isChecked());
    v.XMLCursorShadow = m_cursorShadow->isChecked() ? "1" : "0";
    p.SetKeyBoardSpeed(core::profileInt(v.XMLKeyboardSpeed));
    p.SetKeyBoardDelay(core::profileInt(v.XMLKeyboardDelay));
    p.SetDoubleClickArea(core::profileInt(v.XMLDoubleClickAreaWidth), core::profileInt(v.XMLDoubleClickAreaHeight));
    p.SetDragArea(core::profileInt(v.XMLDragAreaWidth), core::profileInt(v.XMLDragAreaHeight));
}

void LocalSettingsWindow::applyAndSave()
{
    // Values never loaded (no profile file) would put empty settings onto the desktop.
    if (!fileExists(m_profileFile)) {
        m_context.dialogs.showMessage(core::kProfileNotFoundAtSave);
        return;
    }
    // A value that is no number ends the command there: what was applied stays, nothing is saved.
    try {
        apply();
    } catch (const core::Error& error) {
        m_context.dialogs.showMessage(error.what());
        return;
    }
    saveProfile();
    UpDateLocalSettings();
}

void LocalSettingsWindow::saveProfile()
{
    guarded([this] {
        if (fileExists(m_profileFile))
            core::writeProfileAttributes(
                m_profileFile, core::profileAttributesToSave(m_values, m_context.state.XMLScreenDiagonal));
        else
            m_context.dialogs.showMessage(core::kProfileNotFoundAtSave);
    });
    UpDateLocalSettings();
    hide();
}

void LocalSettingsWindow::storeSystemValues()
{
    UpDateLocalSettings();
    guarded([this] {
        if (fileExists(m_profileFile))
            core::writeProfileAttributes(m_profileFile, core::systemValuesAsProfile(m_values));
        else
            m_context.dialogs.showMessage(core::kProfileNotFoundAtSave);
    });
    UpDateLocalSettings();
    hide();
}

void LocalSettingsWindow::restoreDesktop()
{
    guarded([this] { m_parameters.restoreLive(m_sessionStart); });
    UpDateLocalSettings();
}

void LocalSettingsWindow::disableAccessibility()
{
    guarded([this] { m_parameters.SetAccessTimeOut(true, true, 1); });
}

void LocalSettingsWindow::checkProjectResolution(const core::OpenProject& project)
{
    ResolutionCheckAndWarning(project, m_parameters.desktop(), m_warning, this);
}

// --- controls ---

void LocalSettingsWindow::bindNumbers()
{
    using V = core::LocalProfileValues;
    auto& v = m_values;
    auto& p = m_parameters;
    m_numbers = {
        { m_threshold1, &V::XMLMouseThreshold1, [&v] { return v.LSMouseThreshold1; }, m_groupThresholds },
        { m_threshold2, &V::XMLMouseThreshold2, [&v] { return v.LSMouseThreshold2; }, m_groupThresholds },
        { m_acceleration, &V::XMLMouseAcceleration, [&v] { return v.LSMouseAcceleration; }, m_groupAcceleration },
        { m_mouseSpeed, &V::XMLCursorSpeed, [&v] { return v.LSCursorSpeed; }, m_groupMouseSpeed, m_labelMouseSpeed,
            "Mouse sensitivity: " },
        { m_keyboardSpeed, &V::XMLKeyboardSpeed, [&v] { return v.LSKeyboardSpeed; }, m_groupKeyboardSpeed,
            m_labelKeyboardSpeed, "Change Repeat Rate to: ", [&p](int rate) { p.SetKeyBoardSpeed(rate); } },
        // Compared with the desktop as it is now.
        { m_keyboardDelay, &V::XMLKeyboardDelay, [&p] { return std::to_string(p.GetKeyBoardDelay()); },
            m_groupKeyboardDelay, m_labelKeyboardDelay, "Change Delay Time to: " },
    };
    for (const NumberBinding& binding : m_numbers) {
        auto changed = [this, &binding] { numberChanged(binding); };
        if (auto* spin = qobject_cast<QSpinBox*>(binding.control))
            connect(spin, &QSpinBox::valueChanged, this, changed);
        else if (auto* slider = qobject_cast<QAbstractSlider*>(binding.control))
            connect(slider, &QAbstractSlider::valueChanged, this, changed);
        else if (auto* group = qobject_cast<QButtonGroup*>(binding.control))
            connect(group, &QButtonGroup::idClicked, this, changed);
    }
}

void LocalSettingsWindow::numberChanged(const NumberBinding& binding)
{
    int number = 0;
    if (auto* spin = qobject_cast<QSpinBox*>(binding.control))
        number = spin->value();
    else if (auto* slider = qobject_cast<QAbstractSlider*>(binding.control))
        number = slider->value();
    else if (auto* group = qobject_cast<QButtonGroup*>(binding.control))
        number = group->checkedId();
    if (binding.label)
        binding.label->setText(binding.labelPrefix + QString::number(number));
    m_values.*binding.profile = std::to_string(number);
    if (binding.applyNow)
        binding.applyNow(number);
    const bool red = std::any_of(m_numbers.begin(), m_numbers.end(), [this, &binding](const NumberBinding& other) {
        return other.group == binding.group && m_values.*other.profile != other.desktop();
    });
    setCaptionRed(binding.group, red);
}

void LocalSettingsWindow::pointingDeviceClicked()
{
    m_values.XMLPointingDeviceType = m_deviceType->checkedButton()->text().toStdString();
}

void LocalSettingsWindow::handednessClicked()
{
    auto& v = m_values;
    setCaptionRed(m_groupHanded, false);
    const bool swapped = m_parameters.buttonsSwapped();
    if (m_handed->checkedId() == 1 && !swapped) {
        setCaptionRed(m_groupHanded, true);
        if (confirm("Are you sure you want to change mouse settings for Left-Handed?")) {
            m_parameters.swapMouseButtons(true);
            v.XMLLeftRightHanded = v.LSLeftRightHanded = "Left Handed";
        }
    } else if (m_handed->checkedId() == 0 && swapped) {
        setCaptionRed(m_groupHanded, true);
        if (confirm("Are you sure you want to change mouse settings for Right-Handed?")) {
            m_parameters.swapMouseButtons(false);
            v.XMLLeftRightHanded = v.LSLeftRightHanded = "Right Handed";
        }
    }
}

void LocalSettingsWindow::doubleClickSpeedChanged()
{
    m_values.XMLDoubleClickTime = std::to_string(m_doubleClickSpeed->value() * 10);
    m_doubleClickTime->setText(q(m_values.XMLDoubleClickTime)); // runs the edit's handler
}

void LocalSettingsWindow::doubleClickTimeEdited()
{
    m_values.XMLDoubleClickTime = m_doubleClickTime->text().toStdString();
    // Half-typed text is no time yet: the desktop keeps its own until the text is a number.
    guarded([this] {
        if (const auto ms = core::parseInt32(m_values.XMLDoubleClickTime); ms && *ms > 0)
            m_parameters.setDoubleClickTimeMs(*ms);
    });
    setCaptionRed(m_groupDoubleClickTime, m_values.XMLDoubleClickTime != m_values.LSDoubleClickTime);
}

void LocalSettingsWindow::diagonalEdited()
{
    try {
        m_context.state.XMLScreenDiagonal = core::profileFloat(m_diagonal->text().toStdString());
    } catch (const core::Error&) {
        return; // the stored diagonal keeps its last value while the text is no number
    }
    m_groupDiagonal->setTitle(q("Screen Physical Diagonal (Currently set to diagonal: "
        + core::diagonalText(m_context.state.XMLScreenDiagonal) + ")"));
}

void LocalSettingsWindow::resolutionSelected()
{
    const int index = m_resolutions->currentIndex();
    const auto& resolutions = m_context.state.SearchResolutions;
    if (index < 0 || index >= static_cast<int>(resolutions.size()))
        return;
    const std::string current = core::resolutionItemText(
        std::to_string(m_parameters.screenWidth()), std::to_string(m_parameters.screenHeight()));
    setCaptionRed(m_groupResolution, m_resolutions->itemText(index).toStdString() != current);
    m_context.state.ResolutionsIndex = index;
    m_values.XMLScreenResolutionX = resolutions[index].first;
    m_values.XMLScreenResolutionY = resolutions[index].second;
}

void LocalSettingsWindow::cursorSizeClicked()
{
    m_cursorSizeEdit->setEnabled(false);
    switch (m_cursorSize->checkedId()) {
    case 0:
        m_values.LSCursorSize = "32x32";
        break;
    case 1:
        m_values.LSCursorSize = "64x64";
        break;
    default:
        m_values.LSCursorSize = m_cursorSizeEdit->text().toStdString();
        m_cursorSizeEdit->setEnabled(true);
        break;
    }
}

void LocalSettingsWindow::cursorSizeEdited() { m_values.LSCursorSize = m_cursorSizeEdit->text().toStdString(); }

void LocalSettingsWindow::cursorShadowClicked()
{
    const bool checked = m_cursorShadow->isChecked();
    guarded([this, checked] { m_parameters.SetMouseShadow(checked); });
    m_values.LSCursorShadow = checked ? "1" : "0";
    const int now = m_parameters.GetMouseShadow();
    setCaptionRed(m_cursorShadow, (checked && now == 0) || (!checked && now != 0));
}

void LocalSettingsWindow::keyboardTypeSelected()
{
    m_values.LSKeyboardType = m_keyboardType->currentText().toStdString();
    setCaptionRed(m_groupKeyboardType, m_values.LSKeyboardType != core::keyboardTypeName(m_parameters.keyboardType()));
}

void LocalSettingsWindow::areaWidthChanged(AreaControls& area, std::string& profileWidth, std::string& profileHeight,
    const std::string& systemWidth, const std::string& systemHeight, bool squared)
{
    const int position = area.width->value();
    setAreaShape(area, position, area.shape->height());
    if (squared)
        area.height->setValue(position);
    area.widthLabel->setText("Width: " + QString::number(position));
    profileWidth = std::to_string(position);
    setCaptionRed(area.group, profileWidth != systemWidth || profileHeight != systemHeight);
}

void LocalSettingsWindow::areaHeightChanged(AreaControls& area, std::string& profileWidth, std::string& profileHeight,
    const std::string& systemWidth, const std::string& systemHeight, bool squared)
{
    const int position = area.height->value();
    setAreaShape(area, area.shape->width(), position);
    if (squared)
        area.width->setValue(position);
    area.heightLabel->setText("Height: " + QString::number(position));
    profileHeight = std::to_string(position);
    setCaptionRed(area.group, profileWidth != systemWidth || profileHeight != systemHeight);
}

void LocalSettingsWindow::areaSquaredClicked(AreaControls& area, bool& squared)
{
    squared = area.squared->isChecked();
    if (squared) {
        area.width->setValue(std::max(area.width->value(), area.height->value()));
        area.height->setValue(area.width->value());
    }
}

} // namespace gestalo::ui
