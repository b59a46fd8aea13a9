#include "core/capture/joystick_capture.h"

#include "core/base/program_state.h"
#include "core/base/tree_node.h"
#include "core/capture/event_records.h"
#include "core/capture/report_log.h"
#include "core/capture/self_capture.h"
#include "core/capture/snapshot_list.h"
#include "platform/fake/fake_platform.h"
#include "support/recorder_fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace gestalo::core {
namespace {

using testing::ElementsAre;

constexpr uint32_t kButton1 = 1u << 0;
constexpr uint32_t kButton2 = 1u << 1;
constexpr uint32_t kButton4 = 1u << 3;

class JoystickCaptureTest : public ::testing::Test {
protected:
    JoystickCaptureTest()
    {
        state.iCaptureJoyStick = 1;
        clock.nowMs = 10000;
        capturer.setDelayShots([this] { ++delayRestarts; });
    }

    void startGlobal()
    {
        state.Capturing = true;
        state.StartCapturingTime = 9000;
    }
    std::vector<std::string> types(const TreeNode& root) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < root.childCount(); ++i)
            out.push_back(
                ExtractValueFromTTreeNode(root.child(i), "ty") + "#" + ExtractValueFromTTreeNode(root.child(i), "id"));
        return out;
    }

    ProgramState state;
    BitmapList snaps;
    ReportLog log;
    test::RecordingHost host;
    test::RecordingTray tray;
    platform::fake::FakeScreenGrabber grabber;
    platform::fake::ManualClock clock;
    platform::fake::FakeUserDialogs dialogs;
    Capture selfStores;
    BitmapList selfSnaps;
    ReportLog selfLog;
    SelfCapturer self { state, tray, SelfCapturePlatform { grabber, clock, dialogs } };
    JoystickCapturer capturer { state,
        [this] {
            return std::optional<RecordingTarget>(RecordingTarget { host.ownCapture, snaps, log });
        },
        self, JoystickCapturePlatform { grabber, clock } };
    int delayRestarts = 0;
};

TEST_F(JoystickCaptureTest, ButtonChangesBecomeNumberedEventsInButtonOrder)
{
    startGlobal();
    capturer.NLDJoystick1Move(0.5, -0.25);
    capturer.NLDJoystick1ButtonUp(kButton1 | kButton4);
    capturer.NLDJoystick1ButtonUp(kButton4);

    const Capture& capture = host.ownCapture;
    EXPECT_THAT(
        types(capture.eventTree()), ElementsAre("JoyPrimaryDown#event0", "JoyForthDown#event1", "JoyPrimaryUp#event2"));
    EXPECT_EQ(capture.eventTree().child(0).childCount(), kAttributeChildCount);
    EXPECT_EQ(capture.MemoActivity()[0], "Joystick primary button down at JX: 32, JY:-16 at time:1000");
    EXPECT_EQ(capture.simulationLines()[1],
        "<task id=\"task1\" time=\"1000\" event=\"JoyForthDown\" x=\"32\" y=\"-16\" before=\"\" after=\"\" />");
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_THAT(log.lines()[1], testing::HasSubstr("type=\"joystickBtnPress\""));
    EXPECT_THAT(log.lines()[1], testing::HasSubstr("button=\"4\""));
    ASSERT_EQ(snaps.size(), 3u);
    EXPECT_EQ(snaps[1].EventId, "event1");
    EXPECT_EQ(snaps[1].IconNum, 27);
    EXPECT_EQ(delayRestarts, 3);
    EXPECT_THAT(state.JoyButtons, ElementsAre(0, 0, 0, 1));
}

TEST_F(JoystickCaptureTest, ButtonHeldAtStartIsReportedAtTheNextChange)
{
    capturer.NLDJoystick1ButtonUp(kButton1); // no recording yet
    EXPECT_TRUE(capturer.view().held[0]);
    EXPECT_THAT(state.JoyButtons, ElementsAre(0, 0, 0, 0));
    startGlobal();
    capturer.NLDJoystick1ButtonUp(kButton1 | kButton2);
    EXPECT_THAT(types(host.ownCapture.eventTree()), ElementsAre("JoyPrimaryDown#event0", "JoySecondaryDown#event1"));
}

TEST_F(JoystickCaptureTest, BothRecordingsShareOneEventNumber)
{
    startGlobal();
    self.beginSelfCapture(Rect { 0, 0, 100, 100 }, { selfStores, selfSnaps, selfLog });
    clock.nowMs = 10250;
    capturer.NLDJoystick1ButtonUp(kButton2);
    EXPECT_THAT(types(host.ownCapture.eventTree()), ElementsAre("JoySecondaryDown#event0"));
    ASSERT_EQ(selfStores.eventTree().childCount(), 1);
    EXPECT_EQ(selfStores.eventTree().child(0).childCount(), kAttributeChildCount - 1);
    EXPECT_EQ(ExtractValueFromTTreeNode(selfStores.eventTree().child(0), "id"), "event0");
    // Self capture's clock wins for the one time both records carry.
    EXPECT_EQ(ExtractValueFromTTreeNode(host.ownCapture.eventTree().child(0), "ti"), "250");
    // Each recording keeps its own shot.
    EXPECT_EQ(snaps.size(), 1u);
    EXPECT_EQ(selfSnaps.size(), 1u);
}

TEST_F(JoystickCaptureTest, ASelfCaptureAloneLogsIntoItsOwnLogOnly)
{
    log.setLines({ "<SimulationReport>", "</SimulationReport>" }); // another capture's closed log
    self.beginSelfCapture(Rect { 0, 0, 100, 100 }, { selfStores, selfSnaps, selfLog });
    capturer.NLDJoystick1ButtonUp(kButton1);
    self.pauseSelfCapture();
    EXPECT_THAT(log.lines(), ElementsAre("<SimulationReport>", "</SimulationReport>"));
    EXPECT_EQ(host.ownCapture.eventTree().childCount(), 0);
    ASSERT_FALSE(selfLog.lines().empty());
    EXPECT_EQ(selfLog.lines().back(), "</SimulationReport>");
    const auto action = std::find_if(selfLog.lines().begin(), selfLog.lines().end(),
        [](const std::string& line) { return line.rfind("<action id=\"event0\"", 0) == 0; });
    EXPECT_NE(action, selfLog.lines().end()) << "the action sits inside the self capture's log";
    EXPECT_EQ(std::count(selfLog.lines().begin(), selfLog.lines().end(), "</SimulationReport>"), 1);
}

TEST_F(JoystickCaptureTest, MoveCheckedTakesNoShotButKeepsTheDelayedOnes)
{
    startGlobal();
    state.iJoyStickMove = 1;
    capturer.NLDJoystick1ButtonUp(kButton1);
    EXPECT_EQ(host.ownCapture.eventTree().childCount(), 1);
    EXPECT_EQ(snaps.size(), 0u);
    EXPECT_EQ(delayRestarts, 1);
}

TEST_F(JoystickCaptureTest, DisabledCaptureIgnoresTheJoystick)
{
    state.iCaptureJoyStick = 0;
    startGlobal();
    capturer.NLDJoystick1ButtonUp(kButton1);
    capturer.NLDJoystick1Move(1, 1);
    EXPECT_FALSE(capturer.view().held[0]);
    EXPECT_EQ(host.ownCapture.eventTree().childCount(), 0);
    EXPECT_EQ(state.JoyPosX, 0);
}

struct MoveCase {
    double x, y;
    int joyX, joyY;
    int picture, sliderX, sliderY;
};

TEST_F(JoystickCaptureTest, StickPositionDrivesPictureAndSliders)
{
    state.iJoyStickMove = 1;
    for (const MoveCase& c : {
             MoveCase { 0, 0, 0, 0, 0, 32, 32 },
             MoveCase { 0.5 / 64, -0.5 / 64, 0, 0, 0, 32, 32 }, // halves to the even neighbour
             MoveCase { 1.5 / 64, 0, 2, 0, 1, 34, 32 },
             MoveCase { -1, 0, -64, 0, 2, 0, 32 },
             MoveCase { 0, -1, 0, -64, 3, 32, 0 },
             MoveCase { 0, 1, 0, 64, 4, 32, 64 },
             MoveCase { 1, -1, 64, -64, 5, 64, 0 },
             MoveCase { -0.5, -0.5, -32, -32, 6, 0, 0 },
             MoveCase { 0.25, 0.25, 16, 16, 7, 48, 48 },
             MoveCase { -0.25, 1, -16, 64, 8, 16, 64 },
         }) {
        capturer.NLDJoystick1Move(c.x, c.y);
        EXPECT_EQ(state.JoyPosX, c.joyX) << c.x;
        EXPECT_EQ(state.JoyPosY, c.joyY) << c.y;
        EXPECT_EQ(capturer.view().picture, c.picture) << c.x << "," << c.y;
        EXPECT_EQ(capturer.view().sliderX, c.sliderX);
        EXPECT_EQ(capturer.view().sliderY, c.sliderY);
    }
    state.iJoyStickMove = 0;
    capturer.NLDJoystick1Move(1, 1);
    EXPECT_EQ(capturer.view().picture, -1);
    EXPECT_EQ(state.JoyPosX, 64);
}

TEST_F(JoystickCaptureTest, ReadingsReportOnlyChanges)
{
    startGlobal();
    int views = 0;
    capturer.setOnViewChanged([&] { ++views; });
    capturer.update({ kButton1, 0, 0 });
    capturer.update({ kButton1, 0.001, 0 }); // less than half a slider step
    EXPECT_EQ(views, 2); // the first reading shows buttons and stick once
    capturer.update({ 0, 0.5, 0 });
    EXPECT_EQ(views, 4);
    EXPECT_THAT(types(host.ownCapture.eventTree()), ElementsAre("JoyPrimaryDown#event0", "JoyPrimaryUp#event1"));
    EXPECT_EQ(state.JoyPosX, 32);
}

} // namespace
} // namespace gestalo::core
