#include "core/capture/report_log.h"
#include "core/capture/snapshot_list.h"
#include "core/shell/program_settings.h"
#include "core/shell/program_state.h"
#include "core/storage/atomic_file.h"
#include "platform/fake/fake_platform.h"
#include "ui/fake_app_context.h"
#include "ui/shell/app_context.h"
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
    { "Key down", &ui::SettingsWindow::CheckBoxKeyDown, &ProgramState::iKeyDown },
    { "Key up", &ui::SettingsWindow::CheckBoxKeyUp, &ProgramState::iKeyUp },
    { "Left mouse down", &ui::SettingsWindow::CheckBoxLeftDown, &ProgramState::iLeftMouseDown },
    { "Left mouse up", &ui::SettingsWindow::CheckBoxLeftUp, &ProgramState::iLeftMouseUp },
    { "Right mouse down", &ui::SettingsWindow::CheckBoxRightDown, &ProgramState::iRightMouseDown },
    { "Right mouse up", &ui::SettingsWindow::CheckBoxRightUp, &ProgramState::iRightMouseUp },
    { "Middle mouse down", &ui::SettingsWindow::CheckBoxMiddleDown, &ProgramState::iMiddleMouseDown },
    { "Middle mouse up", &ui::SettingsWindow::CheckBoxMiddleUp, &ProgramState::iMiddleMouseUp },
    { "Mouse move", &ui::SettingsWindow::CheckBoxMouseMove, &ProgramState::iMouseMove },
    { "Capturer Enabled", &ui::SettingsWindow::CheckBoxJoyStickEnabled, &ProgramState::iCaptureJoyStick },
    { "Move", &ui::SettingsWindow::CheckBoxJoystickMove, &ProgramState::iJoyStickMove },
    { "Primary Button", &ui::SettingsWindow::CheckBoxJoystickPrimaryButton, &ProgramState::iJoyStickPrimaryButton },
    { "Secondary button", &ui::SettingsWindow::CheckBoxJoystickSecondaryButton,
        &ProgramState::iJoyStickSecondaryButton },
    { "3rd button", &ui::SettingsWindow::CheckBoxJoystickThirdButton, &ProgramState::iJoyStickThirdButton },
    { "4th button", &ui::SettingsWindow::CheckBoxJoystickForthButton, &ProgramState::iJoyStickForthButton },
};

struct FlagCase {
    QComboBox* (ui::SettingsWindow::*combo)() const;
    int ProgramState::*variable;
    QStringList items;
};

const QStringList kText { "Not a text entry", "Text entry", "Text entry complete" };
const QStringList kValid { "Non valid", "Valid" };

const FlagCase kFlags[] = {
    { &ui::SettingsWindow::JComboMouseImmersive, &ProgramState::iMouseImmersive,
        { "Non Immersive (Desktop)", "Immersive" } },
    { &ui::SettingsWindow::JComboMouseFail, &ProgramState::iMouseFail, { "Soft Fail", "Hard Fail" } },
    { &ui::SettingsWindow::JComboMouseText, &ProgramState::iMouseText, kText },
    { &ui::SettingsWindow::JComboMouseValid, &ProgramState::iMouseValid, kValid },
    { &ui::SettingsWindow::JComboKeyboardImmersive, &ProgramState::iKeyboardImmersive,
        { "Non Immersive (Desktop)", "Immersive" } },
    { &ui::SettingsWindow::JComboKeyboardFail, &ProgramState::iKeyboardFail, { "Soft Fail", "HardFail" } },
    { &ui::SettingsWindow::JComboKeyboardText, &ProgramState::iKeyboardText, kText },
    { &ui::SettingsWindow::JComboKeyboardValid, &ProgramState::iKeyboardValid, kValid },
    { &ui::SettingsWindow::JComboJoyImmersive, &ProgramState::iJoyStickImmersive, { "Non Immersive", "Immersive" } },
    { &ui::SettingsWindow::JComboJoyFail, &ProgramState::iJoyStickFail, { "Soft Fail", "Hard Fail" } },
    { &ui::SettingsWindow::JComboJoyText, &ProgramState::iJoyStickText, kText },
    { &ui::SettingsWindow::JComboJoyValid, &ProgramState::iJoyStickValid, kValid },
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
    EXPECT_EQ(window->BitBtn2()->text(), "Save settings");
    EXPECT_EQ(window->BitBtn3()->text(), "Close");
    EXPECT_EQ(window->TrackBar1()->value(), 80);
    EXPECT_EQ(window->LabelJPegQuality()->text(), "80");
    EXPECT_EQ(window->RadioGroup1()->checkedId(), 2);
    EXPECT_EQ(window->RadioGroupScreenCapture()->checkedId(), 0);
    EXPECT_EQ(window->EditTimerSpeed()->value(), 20);
    EXPECT_EQ(window->EditCapturesPerEvent()->value(), 2);
    EXPECT_EQ(captionsOf(window->RadioGroup1()),
        QStringList(
            { "Generate an Out  Of Area (OOA) event", "Ignore mouse events", "Do not let the mouse go out of area" }));
    EXPECT_EQ(captionsOf(window->RadioGroupScreenCapture()),
        QStringList({ "Capture screen on all mouse/keyboard events", "Do not capture screen",
            "Do not capture screen on mouse move events" }));
    for (const TickCase& tick : kTicks) {
        EXPECT_EQ((window.get()->*tick.box)()->text(), tick.label);
        EXPECT_EQ((window.get()->*tick.box)()->isChecked(), state.*tick.variable == 1) << tick.label;
    }
    for (const FlagCase& flag : kFlags) {
        QComboBox* combo = (window.get()->*flag.combo)();
        EXPECT_EQ(itemsOf(combo), flag.items) << combo->objectName().toStdString();
        EXPECT_EQ(combo->currentIndex(), state.*flag.variable) << combo->objectName().toStdString();
    }
    // Joystick capture is off at start, so what it captures cannot be chosen.
    EXPECT_FALSE(window->GroupJoystickWhatToCapture()->isEnabled());
    EXPECT_TRUE(window->EditTimerSpeed()->isEnabled());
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
    EXPECT_EQ(window->RadioGroup1()->checkedId(), 0);
    EXPECT_EQ(window->RadioGroupScreenCapture()->checkedId(), 2);
    EXPECT_EQ(window->TrackBar1()->value(), 37);
    EXPECT_EQ(window->LabelJPegQuality()->text(), "37");
    EXPECT_EQ(window->EditTimerSpeed()->value(), 45);
    EXPECT_EQ(window->EditCapturesPerEvent()->value(), 7);
    EXPECT_EQ(window->JComboMouseText()->currentIndex(), 2);
    EXPECT_EQ(window->JComboJoyValid()->currentIndex(), 0);
    EXPECT_TRUE(window->CheckBoxJoyStickEnabled()->isChecked());
    EXPECT_TRUE(window->GroupJoystickWhatToCapture()->isEnabled());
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
        EXPECT_EQ(window->RadioGroup1()->checkedId(), 1);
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
    window->TrackBar1()->setValue(63);
    EXPECT_EQ(state.CompressionQuality, 63);
    EXPECT_EQ(window->LabelJPegQuality()->text(), "63");

    window->RadioGroup1()->button(1)->click();
    EXPECT_EQ(state.iOOA, 1);

    QTest::keyClick(window->EditTimerSpeed(), Qt::Key_Up);
    EXPECT_EQ(state.iTimerSpeed, 21);
    window->EditCapturesPerEvent()->setValue(0);
    EXPECT_EQ(state.iCapturesPerEvent, 0);
    window->EditCapturesPerEvent()->setValue(150);
    EXPECT_EQ(state.iCapturesPerEvent, 100);
}

TEST_F(SettingsWindowTest, NoScreenCaptureGreysOutDelayAndCaptures)
{
    window->show();
    window->RadioGroupScreenCapture()->button(1)->click();
    EXPECT_EQ(state.iCaptureScreen, 1);
    EXPECT_FALSE(window->EditTimerSpeed()->isEnabled());
    EXPECT_FALSE(window->EditCapturesPerEvent()->isEnabled());

    window->RadioGroupScreenCapture()->button(2)->click();
    EXPECT_EQ(state.iCaptureScreen, 2);
    EXPECT_TRUE(window->EditTimerSpeed()->isEnabled());
    EXPECT_TRUE(window->EditCapturesPerEvent()->isEnabled());
}

TEST_F(SettingsWindowTest, FlagComboBoxesChangeTheirVariables)
{
    for (const FlagCase& flag : kFlags) {
        QComboBox* combo = (window.get()->*flag.combo)();
        const int other = (state.*flag.variable + 1) % combo->count();
        combo->setCurrentIndex(other);
        EXPECT_EQ(state.*flag.variable, other) << combo->objectName().toStdString();
    }
}

TEST_F(SettingsWindowTest, CapturerEnabledOpensTheJoystickChoicesAndTellsTheCapturer)
{
    QSignalSpy joystick(window.get(), &ui::SettingsWindow::joystickCaptureChanged);
    window->CheckBoxJoyStickEnabled()->click();
    EXPECT_EQ(state.iCaptureJoyStick, 1);
    EXPECT_TRUE(window->GroupJoystickWhatToCapture()->isEnabled());
    window->CheckBoxJoyStickEnabled()->click();
    EXPECT_EQ(state.iCaptureJoyStick, 0);
    EXPECT_FALSE(window->GroupJoystickWhatToCapture()->isEnabled());
    ASSERT_EQ(joystick.count(), 2);
    EXPECT_TRUE(joystick.at(0).at(0).toBool());
    EXPECT_FALSE(joystick.at(1).at(0).toBool());
}

TEST_F(SettingsWindowTest, SaveWritesTheChangedSettingsAndKeepsTheRest)
{
    writeFile("<Settings Note=\"lab\" iJoyStickMove=\"1\"><Extra/></Settings>");
    state.iJoyStickMove = 1;
    window->show();
    window->JComboMouseValid()->setCurrentIndex(0);
    EXPECT_EQ(state.iMouseValid, 0);

    window->BitBtn2()->click();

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
    window->BitBtn2()->click();
    EXPECT_THAT(dialogs.messages, ElementsAre("DefaultSettings.ini not found. Industrial settings are applyied!"));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(SettingsWindowTest, CloseKeepsTheChangesUnsaved)
{
    writeFile(core::defaultSettingsText(ProgramState {}));
    const std::string before = fileText();
    window->show();
    window->CheckBoxMouseMove()->click();
    window->BitBtn3()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(state.iMouseMove, 1);
    EXPECT_EQ(fileText(), before);
}
