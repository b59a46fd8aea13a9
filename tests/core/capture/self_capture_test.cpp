#include "core/capture/self_capture.h"

#include "core/base/program_state.h"
#include "core/base/tree_node.h"
#include "core/capture/event_records.h"
#include "core/capture/snapshot_list.h"
#include "platform/fake/fake_platform.h"
#include "support/recorder_fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace gestalo::core {
namespace {

using testing::ElementsAre;
namespace m = self_message;

class SelfCaptureTest : public ::testing::Test {
protected:
    SelfCaptureTest() { clock.nowMs = 5000; }

    void start() { capturer.beginSelfCapture(Rect { 10, 20, 1034, 788 }, { stores, snaps, log }); }
    void message(uint32_t number, int64_t x = 0, int64_t y = 0, int keyChar = 0)
    {
        capturer.SelfApplicationEventsMessage(SelfMessage { number, x, y, keyChar });
    }
    const TreeNode& node(int index) const { return stores.eventTree().child(index); }

    ProgramState state;
    Capture stores;
    BitmapList snaps;
    ReportLog log;
    test::RecordingTray tray;
    platform::fake::FakeScreenGrabber grabber;
    platform::fake::ManualClock clock;
    platform::fake::FakeUserDialogs dialogs;
    SelfCapturer capturer { state, tray, SelfCapturePlatform { grabber, clock, dialogs } };
};

TEST_F(SelfCaptureTest, RecordsNumberedFromZeroWithFullScreenShots)
{
    start();
    EXPECT_TRUE(state.SelfCapture);
    EXPECT_TRUE(tray.visible);
    EXPECT_EQ(tray.lists.back(), TrayImageList::ImageListTrayIconSelf);
    clock.nowMs = 5100;
    message(m::kLeftButtonDown, 300, 400);
    message(1024 + 12); // a paint: counted, not recorded
    clock.nowMs = 5150;
    message(m::kKeyDown, 0, 0, 'a');

    EXPECT_THAT(stores.simulationLines(),
        ElementsAre("<simulation id=\"5000\" name=\"SelfCapture\" x=\"10\" y=\"20\" w=\"1024\" h=\"768\" "
                    "description=\"Capture user activity in Gestalo-GUI\" resw=\"1920\" resh=\"1080\" >",
            "<task id=\"task0\" time=\"100\" event=\"LeftButtonDown\" x=\"300\" y=\"400\" before=\"\" after=\"\" />",
            "<task id=\"task1\" time=\"150\" event=\"KeyDown\" key=\"97\" before=\"\" after=\"\" />"));
    EXPECT_THAT(stores.MemoActivity(),
        ElementsAre("513", "Left Mouse Down at X pos 300 and Y pos 400 at time:100", "1036", "256",
            "Key down, that corresponds to char: 97 at time:150"));

    ASSERT_EQ(stores.eventTree().childCount(), 2);
    EXPECT_EQ(node(0).childCount(), 16);
    EXPECT_EQ(ExtractValueFromTTreeNode(node(0), "id"), "event0");
    EXPECT_EQ(ExtractValueFromTTreeNode(node(0), "ke"), "-1");
    // A key event stands where the pointer last was and carries its character.
    EXPECT_EQ(ExtractValueFromTTreeNode(node(1), "x="), "300");
    EXPECT_EQ(ExtractValueFromTTreeNode(node(1), "y="), "400");
    EXPECT_EQ(ExtractValueFromTTreeNode(node(1), "ke"), "97");

    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0].EventId, "event0");
    EXPECT_EQ(snaps[0].IconNum, 10);
    ASSERT_FALSE(grabber.grabs.empty());
    EXPECT_EQ(grabber.grabs[0].x2, 1920);
    EXPECT_EQ(grabber.grabs[0].y2, 1080);
}

TEST_F(SelfCaptureTest, SwitchesDecideWhatIsRecorded)
{
    state.iMouseMove = 1;
    state.iKeyUp = 0;
    start();
    message(m::kMouseMove, 5, 6);
    message(m::kKeyUp, 0, 0, 'a');
    ASSERT_EQ(stores.eventTree().childCount(), 1);
    EXPECT_EQ(ExtractValueFromTTreeNode(node(0), "ty"), "MouseMove");
    EXPECT_EQ(stores.MemoActivity().back(), "257");
    // With pointer moves recorded, self capture takes no screenshots at all.
    EXPECT_EQ(snaps.size(), 0u);
}

TEST_F(SelfCaptureTest, MessagesAreIgnoredUntilStarted)
{
    message(m::kLeftButtonDown, 1, 2);
    EXPECT_TRUE(stores.MemoActivity().empty());
    EXPECT_FALSE(capturer.pauseSelfCapture());
    EXPECT_THAT(dialogs.messages, ElementsAre("Self Capturer is not running. Nothing to stop!"));
}

TEST_F(SelfCaptureTest, StartingTwiceKeepsTheRecords)
{
    start();
    message(m::kLeftButtonDown, 1, 2);
    start();
    EXPECT_THAT(dialogs.messages, ElementsAre("Self-Capturer already running!"));
    EXPECT_EQ(stores.eventTree().childCount(), 1);
}

TEST_F(SelfCaptureTest, StopsKeepTheStoresUntilTheNextStart)
{
    start();
    message(m::kLeftButtonDown, 1, 2);
    capturer.stopLocalHook();
    EXPECT_FALSE(state.SelfCapture);
    EXPECT_FALSE(tray.visible);
    message(m::kLeftButtonDown, 3, 4);
    EXPECT_EQ(stores.eventTree().childCount(), 1);
    start();
    EXPECT_EQ(stores.eventTree().childCount(), 0);
    EXPECT_EQ(stores.simulationLines().size(), 1u);
    EXPECT_EQ(state.SelfTask, -1);
}

TEST_F(SelfCaptureTest, StoppingLeavesARunningGlobalRecordingItsIcon)
{
    start();
    state.Capturing = true;
    EXPECT_TRUE(capturer.pauseSelfCapture());
    EXPECT_TRUE(tray.visible);
}

} // namespace
} // namespace gestalo::core
