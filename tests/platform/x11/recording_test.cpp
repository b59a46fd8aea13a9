// A real recording: xdotool drives the test X server while the recorder runs
// on the real input source, grabber and keyboard layout.

#include "core/capture/capture.h"
#include "core/capture/journal_recorder.h"
#include "core/capture/snapshot_list.h"
#include "core/shell/program_state.h"
#include "platform/clock.h"
#include "platform/fake/fake_platform.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/x11/x11_input_source.h"
#include "platform/x11/x11_keyboard_layout.h"
#include "platform/x11/x11_pointer_confiner.h"
#include "platform/x11/x11_screen_grabber.h"
#include "support/recorder_fakes.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace {

using namespace gestalo;
using testing::ElementsAre;
using testing::MatchesRegex;

void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

TEST(Recording, XdotoolClicksAndKeysBecomeEvents)
{
    int argc = 1;
    char name[] = "recording_test";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);

    auto grabber = platform::createX11ScreenGrabber();
    auto keyboard = platform::createX11KeyboardLayout();
    auto confiner = platform::createX11PointerConfiner();
    ASSERT_TRUE(grabber && keyboard && confiner);
    platform::QtEventLoop loop;
    auto input = platform::createX11InputSource(loop);
    platform::MonotonicClock clock;
    platform::fake::FakeSoundPlayer sound;
    platform::fake::FakeUserDialogs dialogs;
    core::ProgramState state;
    state.RecordAreaRect = { 100, 100, 900, 700 };
    state.Task = -1;
    core::ReportLog log;
    core::BitmapList snaps;
    test::RecordingHost host;
    test::RecordingTray tray;
    core::JournalRecorder recorder(state, log, snaps,
        core::RecorderPlatform { *input, *keyboard, *grabber, *confiner, sound, dialogs, clock, loop }, host, tray);

    run("xdotool mousemove 300 200");
    confiner->confine(100, 100, 900, 700);
    recorder.StartTimer();
    ASSERT_TRUE(state.FHookStarted) << (dialogs.messages.empty() ? "" : dialogs.messages[0]);
    pumpUntil([] { return false; }, 100);
    // An absolute jump out of the area is put back; the click lands inside.
    // The loop runs between the commands, as it would while a person works.
    for (const char* command : { "xdotool click 1", "xdotool mousemove 1500 1000", "xdotool click 3", "xdotool type a",
             "xdotool keydown shift key a keyup shift" }) {
        run(command);
        pumpUntil([] { return false; }, 150);
    }
    run("xdotool key Escape");
    ASSERT_TRUE(pumpUntil([&] { return !state.Capturing; }, 3000));
    pumpUntil([] { return false; }, 200);

    std::vector<std::string> types;
    for (int i = 0; i < host.ownCapture.eventTree().childCount(); ++i)
        types.push_back(host.ownCapture.eventTree().child(i).child(2).text());
    EXPECT_THAT(types,
        ElementsAre("type=\"LeftButtonDown\"", "type=\"LeftButtonUp\"", "type=\"RightButtonDown\"",
            "type=\"RightButtonUp\"", "type=\"KeyDown\"", "type=\"KeyUp\"", "type=\"KeyDown\"", "type=\"KeyDown\"",
            "type=\"KeyUp\"", "type=\"KeyUp\""));
    const auto& activity = host.ownCapture.MemoActivity();
    ASSERT_EQ(activity.size(), 10u);
    EXPECT_THAT(activity[0], MatchesRegex("Left Mouse Down at X pos 300 and Y pos 200 at time:[0-9]+"));
    // The right click happened where the warp put the pointer back: the area's corner.
    EXPECT_THAT(activity[2], MatchesRegex("Right Mouse Down at X pos 900 and Y pos 700 at time:[0-9]+"));
    EXPECT_THAT(activity[4], MatchesRegex("Key down, that corresponds to char: 97 at time:[0-9]+"));
    EXPECT_THAT(activity[7], MatchesRegex("Key down, that corresponds to char: 65 at time:[0-9]+"));
    EXPECT_EQ(host.ownCapture.Memo1().back(), "</simulation>");
    EXPECT_EQ(host.ownCapture.LabelLength, "10");
    EXPECT_FALSE(confiner->isConfined());

    // Every event took a picture of the 800x600 area at the event; the delay
    // timer adds up to two after each burst.
    ASSERT_GE(snaps.size(), 12u);
    EXPECT_EQ(std::count_if(snaps.begin(), snaps.end(), [](const auto& s) { return s.BeforeAfter == 0; }), 10);
    for (const auto& snap : snaps) {
        EXPECT_EQ(snap.SnapShoot->width(), 800);
        EXPECT_EQ(snap.SnapShoot->height(), 600);
    }
    EXPECT_EQ(snaps[0].EventId, "event0");
    EXPECT_EQ(snaps[0].BeforeAfter, 0);
    EXPECT_EQ(snaps[0].XMouse, 300);
    EXPECT_FALSE(snaps[0].SnapShoot->jpegBytes().empty());

    // The report log is complete and holds one action per event.
    const auto& lines = log.lines();
    ASSERT_EQ(lines.size(), 24u); // 10 opening, stop time, duration, 10 actions, 2 closing
    EXPECT_EQ(lines.back(), "</SimulationReport>");
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("<action ", 0) == 0; }),
        10);
    ASSERT_TRUE(pumpUntil([&] { return host.saves == 1; }, 2000));
}

} // namespace
