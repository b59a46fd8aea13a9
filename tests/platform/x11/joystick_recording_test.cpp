// Joystick buttons in a real recording: a virtual SDL joystick read through
// the SDL source while the recorder runs on the test X server.

#include "core/base/program_state.h"
#include "core/capture/capture.h"
#include "core/capture/event_records.h"
#include "core/capture/journal_recorder.h"
#include "core/capture/joystick_capture.h"
#include "core/capture/self_capture.h"
#include "core/capture/snapshot_list.h"
#include "platform/clock.h"
#include "platform/fake/fake_platform.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/sdl/sdl_joystick_source.h"
#include "platform/x11/pump_until.h"
#include "platform/x11/x11_input_source.h"
#include "platform/x11/x11_keyboard_layout.h"
#include "platform/x11/x11_pointer_confiner.h"
#include "platform/x11/x11_screen_grabber.h"
#include "support/recorder_fakes.h"

#include <QCoreApplication>

#include <SDL.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

using namespace gestalo;
using testing::ElementsAre;

// A joystick with two axes and four buttons that exists only in SDL.
class VirtualJoystick {
public:
    VirtualJoystick()
    {
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        m_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
        if (m_index >= 0)
            m_handle = SDL_JoystickOpen(m_index);
    }
    ~VirtualJoystick()
    {
        if (m_handle)
            SDL_JoystickClose(m_handle);
        if (m_index >= 0)
            SDL_JoystickDetachVirtual(m_index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    bool ok() const { return m_handle != nullptr; }
    void button(int number, bool held) { SDL_JoystickSetVirtualButton(m_handle, number - 1, held ? 1 : 0); }
    void axes(Sint16 x, Sint16 y)
    {
        SDL_JoystickSetVirtualAxis(m_handle, 0, x);
        SDL_JoystickSetVirtualAxis(m_handle, 1, y);
    }

private:
    int m_index = -1;
    SDL_Joystick* m_handle = nullptr;
};

TEST(JoystickRecording, VirtualButtonsBecomeTheEightKinds)
{
    int argc = 1;
    char name[] = "joystick_recording_test";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);

    VirtualJoystick joystick;
    ASSERT_TRUE(joystick.ok()) << SDL_GetError();
    auto source = platform::createSdlJoystickSource();
    ASSERT_TRUE(source->open());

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
    state.RecordAreaRect = { 100, 100, 500, 400 };
    state.iCaptureJoyStick = 1;
    core::ReportLog log;
    core::BitmapList snaps;
    test::RecordingHost host;
    test::RecordingTray tray;
    core::JournalRecorder recorder(state,
        core::RecorderPlatform { *input, *keyboard, *grabber, *confiner, sound, dialogs, clock, loop }, host, tray);
    core::SelfCapturer self(state, tray, core::SelfCapturePlatform { *grabber, clock, dialogs });
    core::JoystickCapturer capturer(
        state, [&] { return recorder.target(); }, self, core::JoystickCapturePlatform { *grabber, clock });
    capturer.setDelayShots([&] { recorder.restartDelayShots(); });
    auto poll = [&] {
        platform::JoystickState reading;
        ASSERT_TRUE(source->read(reading));
        capturer.update(reading);
    };

    recorder.StartTimer({ host.ownCapture, snaps, log });
    ASSERT_TRUE(state.FHookStarted) << (dialogs.messages.empty() ? "" : dialogs.messages[0]);
    joystick.axes(16384, -32768);
    poll();
    for (int number = 1; number <= 4; ++number) {
        joystick.button(number, true);
        poll();
        joystick.button(number, false);
        poll();
    }
    recorder.stopGlobalHook();
    ASSERT_TRUE(pumpUntil([&] { return !recorder.timerDelay().isActive(); }));

    std::vector<std::string> types;
    for (int i = 0; i < host.ownCapture.eventTree().childCount(); ++i)
        types.push_back(core::ExtractValueFromTTreeNode(host.ownCapture.eventTree().child(i), "ty"));
    EXPECT_THAT(types,
        ElementsAre("JoyPrimaryDown", "JoyPrimaryUp", "JoySecondaryDown", "JoySecondaryUp", "JoyThirdDown",
            "JoyThirdUp", "JoyForthDown", "JoyForthUp"));
    EXPECT_THAT(host.ownCapture.MemoActivity()[0],
        testing::MatchesRegex("Joystick primary button down at JX: 32, JY:-64 at time:[0-9]+"));
    // One shot at each event and the delayed ones after them, all of the area.
    EXPECT_EQ(std::count_if(snaps.begin(), snaps.end(), [](const auto& s) { return s.BeforeAfter == 0; }), 8);
    EXPECT_GT(snaps.size(), 8u);
    EXPECT_EQ(snaps[0].SnapShoot->width(), 400);
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                  [](const std::string& l) { return l.rfind("<action ", 0) == 0; }),
        8);
}

} // namespace

namespace {

TEST(SdlJoystickSource, UnpluggedJoystickIsClosed)
{
    auto joystick = std::make_unique<VirtualJoystick>();
    ASSERT_TRUE(joystick->ok()) << SDL_GetError();
    auto source = platform::createSdlJoystickSource();
    ASSERT_TRUE(source->open());
    joystick.reset();
    platform::JoystickState reading;
    EXPECT_FALSE(source->read(reading));
    EXPECT_FALSE(source->isOpen());
    EXPECT_FALSE(source->open());
}

} // namespace

namespace {

// The program must still end on SIGTERM and SIGINT once the joystick is read.
TEST(SdlJoystickSource, LeavesTheStopSignalsAlone)
{
    auto source = platform::createSdlJoystickSource();
    for (int signal : { SIGTERM, SIGINT }) {
        struct sigaction action { };
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << signal;
    }
}

} // namespace
