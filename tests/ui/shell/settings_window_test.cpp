#include "core/base/atomic_file.h"
#include "core/base/program_state.h"
#include "core/capture/report_log.h"
#include "core/capture/snapshot_list.h"
#include "core/shell/program_settings.h"
#include "platform/fake/fake_platform.h"
#include "ui/common/app_context.h"
#include "ui/fake_app_context.h"
#include "ui/shell/settings_window.h"

#include "ui/ui_test_app.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

using namespace gestalo;
using core::ProgramState;
using testing::ElementsAre;
using testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

class SettingsWindowTest : public ::testing::Test, protected gestalo::test::FakeAppContext {
protected:
    SettingsWindowTest()
    {
        gestalo::test::testApplication();
        std::random_device random;
        folder = fs::temp_directory_path() / ("gestalo_settings_window_" + std::to_string(random()));
        fs::create_directories(folder);
        file = core::defaultSettingsPath(folder);
        window = std::make_unique<ui::SettingsWindow>(context, file);
    }
    ~SettingsWindowTest() override
    {
        window.reset();
        fs::remove_all(folder);
    }

    void writeFile(const std::string& text)
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    std::string fileText() const { return core::readTextFile(file, 1 << 20); }

    fs::path folder;
    fs::path file;
    std::unique_ptr<ui::SettingsWindow> window;
};

struct TickCase {
    const char* label;
    QCheckBox* (ui::SettingsWindow::*box)() const;
    int ProgramState::*variable;
};

const TickCase kTicks[] = {
    { "Key down", &ui::SettingsWindow::recordKeyDownBox, &ProgramState::iKeyDown },
    { "Key up", &ui::SettingsWindow::recordKeyUpBox, &ProgramState::iKeyUp },
    { "Left mouse down", &ui::SettingsWindow::recordLeftDownBox, &ProgramState::iLeftMouseDown },
    { "Left mouse up", &ui::SettingsWindow::recordLeftUpBox, &ProgramState::iLeftMouseUp },
    { "Right mouse down", &ui::SettingsWindow::recordRightDownBox, &ProgramState::iRightMouseDown },
    { "Right mouse up", &ui::SettingsWindow::recordRightUpBox, &ProgramState::iRightMouseUp },
    { "Middle mouse down", &ui::SettingsWindow::recordMiddleDownBox, &ProgramState::iMiddleMouseDown },
    { "Middle mouse up", &ui::SettingsWindow::recordMiddleUpBox, &ProgramState::iMiddleMouseUp },
    { "Mouse move", &ui::SettingsWindow::recordMouseMoveBox, &ProgramState::iMouseMove },
    { "Capturer Enabled", &ui::SettingsWindow::joystickCaptureBox, &ProgramState::iCaptureJoyStick },
    { "Move", &ui::SettingsWindow::recordJoystickMoveBox, &ProgramState::iJoyStickMove },
    { "Primary Button", &ui::SettingsWindow::recordJoystickPrimaryBox, &ProgramState::iJoyStickPrimaryButton },
    { "Secondary button", &ui::SettingsWindow::recordJoystickSecondaryBox, &ProgramState::iJoyStickSecondaryButton },
    { "3rd button", &ui::SettingsWindow::recordJoystickThirdBox, &ProgramState::iJoyStickThirdButton },
    { "4th button", &ui::SettingsWindow::recordJoystickFourthBox, &ProgramState::iJoyStickForthButton },
};

using Source = ui::SettingsWindow::FlagSource;
using Flag = ui::SettingsWindow::Flag;

struct FlagCase {
    Source source;
    Flag flag;
    int ProgramState::*variable;
    QStringList items;
};

const QStringList kText { "Not a text entry", "Text entry", "Text entry complete" };
const QStringList kValid { "Non valid", "Valid" };

const FlagCase kFlags[] = {
    { Source::Mouse, Flag::Immersion, &ProgramState::iMouseImmersive, { "Non Immersive (Desktop)", "Immersive" } },
    { Source::Mouse, Flag::Fail, &ProgramState::iMouseFail, { "Soft Fail", "Hard Fail" } },
    { Source::Mouse, Flag::Text, &ProgramState::iMouseText, kText },
    { Source::Mouse, Flag::Validity, &ProgramState::iMouseValid, kValid },
    { Source::Keyboard, Flag::Immersion, &ProgramState::iKeyboardImmersive,
        { "Non Immersive (Desktop)", "Immersive" } },
    { Source::Keyboard, Flag::Fail, &ProgramState::iKeyboardFail, { "Soft Fail", "HardFail" } },
    { Source::Keyboard, Flag::Text, &ProgramState::iKeyboardText, kText },
    { Source::Keyboard, Flag::Validity, &ProgramState::iKeyboardValid, kValid },
    { Source::Joystick, Flag::Immersion, &ProgramState::iJoyStickImmersive, { "Non Immersive", "Immersive" } },
    { Source::Joystick, Flag::Fail, &ProgramState::iJoyStickFail, { "Soft Fail", "Hard Fail" } },
    { Source::Joystick, Flag::Text, &ProgramState::iJoyStickText, kText },
    { Source::Joystick, Flag::Validity, &ProgramState::iJoyStickValid, kValid },
};

QStringList itemsOf(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList captionsOf(QButtonGroup* group)
{
    QStringList captions;
    for (int id = 0; group->button(id); ++id)
        captions << group->button(id)->text();
    return captions;
}

} // namespace

TEST_F(SettingsWindowTest, OpensWithTheStartValuesAndItsCaptions)
{
    window->show();
    EXPECT_EQ(window->windowTitle(), "Settings");
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->saveButton()->text(), "Save settings");
    EXPECT_EQ(window->closeButton()->text(), "Close");
    EXPECT_EQ(window->compressionQualitySlider()->value(), 80);
    EXPECT_EQ(window->compressionQualityLabel()->text(), "80");
    EXPECT_EQ(window->outOfAreaChoice()->checkedId(), 2);
    EXPECT_EQ(window->screenCaptureChoice()->checkedId(), 0);
    EXPECT_EQ(window->captureDelayBox()->value(), 20);
    EXPECT_EQ(window->capturesPerEventBox()->value(), 2);
    EXPECT_EQ(captionsOf(window->outOfAreaChoice()),
        QStringList(
            { "Generate an Out  Of Area (OOA) event", "Ignore mouse events", "Do not let the mouse go out of area" }));
    EXPECT_EQ(captionsOf(window->screenCaptureChoice()),
        QStringList({ "Capture screen on all mouse/keyboard events", "Do not capture screen",
            "Do not capture screen on mouse move events" }));
    for (const TickCase& tick : kTicks) {
        EXPECT_EQ((window.get()->*tick.box)()->text(), tick.label);
        EXPECT_EQ((window.get()->*tick.box)()->isChecked(), state.*tick.variable == 1) << tick.label;
    }
    for (const FlagCase& flag : kFlags) {
        QComboBox* combo = window->defaultFlagBox(flag.source, flag.flag);
        EXPECT_EQ(itemsOf(combo), flag.items) << combo->objectName().toStdString();
        EXPECT_EQ(combo->currentIndex(), state.*flag.variable) << combo->objectName().toStdString();
    }
    // Joystick capture is off at start, so what it captures cannot be chosen.
    EXPECT_FALSE(window->joystickEventsGroup()->isEnabled());
    EXPECT_TRUE(window->captureDelayBox()->isEnabled());
}

TEST_F(SettingsWindowTest, LoadedFileShowsInTheWindow)
{
    ProgramState fromFile;
    fromFile.iOOA = 0;
    fromFile.iCaptureScreen = 2;
    fromFile.CompressionQuality = 37;
    fromFile.iTimerSpeed = 45;
    fromFile.iCapturesPerEvent = 7;
    fromFile.iMouseText = 2;
    fromFile.iJoyStickValid = 0;
    fromFile.iCaptureJoyStick = 1;
    writeFile(core::defaultSettingsText(fromFile));
    QSignalSpy joystick(window.get(), &ui::SettingsWindow::joystickCaptureChanged);

    window->LoadDefaultSettings();
    window->show();

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(state.iOOA, 0);
    EXPECT_EQ(window->outOfAreaChoice()->checkedId(), 0);
    EXPECT_EQ(window->screenCaptureChoice()->checkedId(), 2);
    EXPECT_EQ(window->compressionQualitySlider()->value(), 37);
    EXPECT_EQ(window->compressionQualityLabel()->text(), "37");
    EXPECT_EQ(window->captureDelayBox()->value(), 45);
    EXPECT_EQ(window->capturesPerEventBox()->value(), 7);
    EXPECT_EQ(window->defaultFlagBox(Source::Mouse, Flag::Text)->currentIndex(), 2);
    EXPECT_EQ(window->defaultFlagBox(Source::Joystick, Flag::Validity)->currentIndex(), 0);
    EXPECT_TRUE(window->joystickCaptureBox()->isChecked());
    EXPECT_TRUE(window->joystickEventsGroup()->isEnabled());
    // Once after the load, once on show.
    ASSERT_EQ(joystick.count(), 2);
    EXPECT_TRUE(joystick.at(0).at(0).toBool());
}

TEST_F(SettingsWindowTest, FaultyFileIsReportedAndChangesNeitherStateNorControls)
{
    std::string outOfRange = core::defaultSettingsText(ProgramState {});
    outOfRange.replace(outOfRange.find("iCaptureScreen=\"0\""), 18, "iCaptureScreen=\"9\"");
    const std::optional<std::string> files[] = { "<DefaultSettings iOOA=\"0\"", outOfRange, std::nullopt };
    for (const std::optional<std::string>& text : files) {
        if (text)
            writeFile(*text);
        else
            fs::remove(file);
        state.iOOA = 1;
        window->UpDateSettings();
        dialogs.messages.clear();

        window->LoadDefaultSettings();

        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(state.iOOA, 1);
        EXPECT_EQ(window->outOfAreaChoice()->checkedId(), 1);
    }
    EXPECT_EQ(dialogs.messages.back(), "DefaultSettings.ini not found.");
}

TEST_F(SettingsWindowTest, EveryCheckBoxStoresOneOrZero)
{
    for (const TickCase& tick : kTicks) {
        QCheckBox* box = (window.get()->*tick.box)();
        // 2 means "off" too; showing it must not rewrite it.
        state.*tick.variable = 2;
        window->UpDateSettings();
        EXPECT_FALSE(box->isChecked()) << tick.label;
        EXPECT_EQ(state.*tick.variable, 2) << tick.label;

        box->setChecked(true);
        EXPECT_EQ(state.*tick.variable, 1) << tick.label;
        box->setChecked(false);
        EXPECT_EQ(state.*tick.variable, 0) << tick.label;
    }
}

TEST_F(SettingsWindowTest, CapturePageControlsChangeTheState)
{
    window->show();
    window->compressionQualitySlider()->setValue(63);
    EXPECT_EQ(state.CompressionQuality, 63);
    EXPECT_EQ(window->compressionQualityLabel()->text(), "63");

    window->outOfAreaChoice()->button(1)->click();
    EXPECT_EQ(state.iOOA, 1);

    QTest::keyClick(window->captureDelayBox(), Qt::Key_Up);
    EXPECT_EQ(state.iTimerSpeed, 21);
    window->capturesPerEventBox()->setValue(0);
    EXPECT_EQ(state.iCapturesPerEvent, 0);
    window->capturesPerEventBox()->setValue(150);
    EXPECT_EQ(state.iCapturesPerEvent, 100);
}

TEST_F(SettingsWindowTest, NoScreenCaptureGreysOutDelayAndCaptures)
{
    window->show();
    window->screenCaptureChoice()->button(1)->click();
    EXPECT_EQ(state.iCaptureScreen, 1);
    EXPECT_FALSE(window->captureDelayBox()->isEnabled());
    EXPECT_FALSE(window->capturesPerEventBox()->isEnabled());

    window->screenCaptureChoice()->button(2)->click();
    EXPECT_EQ(state.iCaptureScreen, 2);
    EXPECT_TRUE(window->captureDelayBox()->isEnabled());
    EXPECT_TRUE(window->capturesPerEventBox()->isEnabled());
}

TEST_F(SettingsWindowTest, FlagComboBoxesChangeTheirVariables)
{
    for (const FlagCase& flag : kFlags) {
        QComboBox* combo = window->defaultFlagBox(flag.source, flag.flag);
        const int other = (state.*flag.variable + 1) % combo->count();
        combo->setCurrentIndex(other);
        EXPECT_EQ(state.*flag.variable, other) << combo->objectName().toStdString();
    }
}

TEST_F(SettingsWindowTest, CapturerEnabledOpensTheJoystickChoicesAndTellsTheCapturer)
{
    QSignalSpy joystick(window.get(), &ui::SettingsWindow::joystickCaptureChanged);
    window->joystickCaptureBox()->click();
    EXPECT_EQ(state.iCaptureJoyStick, 1);
    EXPECT_TRUE(window->joystickEventsGroup()->isEnabled());
    window->joystickCaptureBox()->click();
    EXPECT_EQ(state.iCaptureJoyStick, 0);
    EXPECT_FALSE(window->joystickEventsGroup()->isEnabled());
    ASSERT_EQ(joystick.count(), 2);
    EXPECT_TRUE(joystick.at(0).at(0).toBool());
    EXPECT_FALSE(joystick.at(1).at(0).toBool());
}

TEST_F(SettingsWindowTest, SaveWritesTheChangedSettingsAndKeepsTheRest)
{
    writeFile("<Settings Note=\"lab\" iJoyStickMove=\"1\"><Extra/></Settings>");
    state.iJoyStickMove = 1;
    window->show();
    window->defaultFlagBox(Source::Mouse, Flag::Validity)->setCurrentIndex(0);
    EXPECT_EQ(state.iMouseValid, 0);

    window->saveButton()->click();

    EXPECT_TRUE(dialogs.messages.empty());
    const std::string text = fileText();
    EXPECT_THAT(text, HasSubstr("<Settings CompressionQuality=\"80\" iOOA=\"2\""));
    EXPECT_THAT(text, HasSubstr(" Note=\"lab\" iJoyStickMove=\"1\" "));
    EXPECT_THAT(text, HasSubstr(" iMouseValid=\"0\" "));
    EXPECT_THAT(text, HasSubstr("><Extra/></Settings>\r\n"));
    ProgramState reloaded;
    core::loadDefaultSettings(reloaded, file);
    EXPECT_EQ(reloaded.iMouseValid, 0);
}

TEST_F(SettingsWindowTest, SaveWithoutAFileCreatesNone)
{
    window->saveButton()->click();
    EXPECT_THAT(dialogs.messages, ElementsAre("DefaultSettings.ini not found. Industrial settings are applyied!"));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(SettingsWindowTest, CloseKeepsTheChangesUnsaved)
{
    writeFile(core::defaultSettingsText(ProgramState {}));
    const std::string before = fileText();
    window->show();
    window->recordMouseMoveBox()->click();
    window->closeButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(state.iMouseMove, 1);
    EXPECT_EQ(fileText(), before);
}
