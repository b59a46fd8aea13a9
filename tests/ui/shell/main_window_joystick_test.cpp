#include "core/base/program_state.h"
#include "core/capture/joystick_capture.h"
#include "platform/fake/fake_platform.h"
#include "platform/joystick_source.h"
#include "ui/capture/joystick_poller.h"
#include "ui/capture/joystick_test_area.h"
#include "ui/fake_app_context.h"
#include "ui/shell/main_window.h"
#include "ui/shell/program_commands.h"
#include "ui/shell/settings_window.h"
#include "ui/ui_test_app.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

namespace gestalo::ui {
namespace {

// A joystick the test plugs in and moves by hand.
class HandJoystick final : public platform::JoystickSource {
public:
    bool open() override { return opened = plugged; }
    bool isOpen() const override { return opened; }
    std::string name() const override { return opened ? "hand" : ""; }
    bool read(platform::JoystickState& out) override
    {
        if (!plugged)
            opened = false;
        if (!opened)
            return false;
        out = reading;
        return true;
    }
    bool plugged = false;
    bool opened = false;
    platform::JoystickState reading;
};

class JoystickWindowTest : public testing::Test, protected gestalo::test::FakeAppContext {
protected:
    JoystickWindowTest()
        : window((gestalo::test::testApplication(), context), systemInfo)
    {
        window.programCommands().setJoystickSource(&joystick);
    }

    platform::fake::FakeSystemInfo systemInfo;
    HandJoystick joystick;
    MainWindow window;
};

TEST_F(JoystickWindowTest, TestAreaSitsOnTheJoystickPageAndSaysWhenThereIsNone)
{
    JoystickTestArea* area = window.programCommands().joystickTestArea();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(window.programCommands().settingsWindow()->joystickTestGroup()->isAncestorOf(area));
    window.programCommands().joystickPoller()->activate();
    EXPECT_TRUE(area->statusLabel()->text().startsWith("No joystick found"));
    EXPECT_FALSE(area->xSlider()->isEnabled());
    window.programCommands().settingsWindow()->joystickCaptureBox()->click();
    EXPECT_EQ(state.iCaptureJoyStick, 1);
    EXPECT_TRUE(area->xSlider()->isEnabled());
}

TEST_F(JoystickWindowTest, LampsAndPictureFollowThePluggedJoystick)
{
    state.iCaptureJoyStick = 1;
    state.iJoyStickMove = 1;
    joystick.plugged = true;
    joystick.reading = { 1u << 2, -1, 0 };
    window.programCommands().joystickPoller()->activate();
    JoystickTestArea* area = window.programCommands().joystickTestArea();
    EXPECT_EQ(area->statusLabel()->text(), "A joystick is connected.");
    EXPECT_TRUE(area->lamp(2)->property("held").toBool());
    EXPECT_FALSE(area->lamp(0)->property("held").toBool());
    EXPECT_EQ(area->shownPicture(), 2);
    EXPECT_EQ(area->xSlider()->value(), 0);
    EXPECT_EQ(area->ySlider()->value(), 32);

    joystick.plugged = false; // pulled out: recording goes on without it
    window.programCommands().joystickPoller()->poll();
    EXPECT_TRUE(area->statusLabel()->text().startsWith("No joystick found"));
}

} // namespace
} // namespace gestalo::ui
