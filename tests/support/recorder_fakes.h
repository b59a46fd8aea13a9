#pragma once

// The windows around the recorder, as tests and benchmarks see them: they
// remember what the recorder asked of them.

#include "core/base/program_state.h"
#include "core/capture/capture.h"
#include "core/capture/journal_recorder.h"
#include "core/capture/recorder_host.h"
#include "core/capture/snapshot_list.h"
#include "platform/fake/fake_platform.h"

#include <string>
#include <vector>

namespace gestalo::test {

class RecordingTray final : public core::TrayIcon {
public:
    void setImageList(core::TrayImageList list) override { lists.push_back(list); }
    void setVisible(bool v) override { visible = v; }
    bool isVisible() const override { return visible; }
    bool acceptsBalloons() const override { return balloonsAccepted; }
    void showBalloon(const std::string& title, const std::string& text, int) override
    {
        balloons.push_back(title + "|" + text);
    }

    std::vector<core::TrayImageList> lists;
    std::vector<std::string> balloons;
    bool visible = false;
    bool balloonsAccepted = true;
};

// Holds one capture as the active capture window would.
class RecordingHost final : public core::RecorderHost {
public:
    void showMainWindowMaximized() override { steps.push_back("show"); }
    void bringMainWindowToFront() override { steps.push_back("front"); }
    void closeCaptureAreaForm() override { steps.push_back("close"); }
    void setStatusPanelText(const std::string& text) override { status = text; }
    void startProjectSave(core::Capture&) override { ++saves; }

    // The capture a test without a rig records into.
    core::Capture ownCapture;
    std::vector<std::string> steps;
    std::string status;
    int saves = 0;
};

// A recorder on the fake desktop, with a manual clock at 5000 ms, no task and
// the host's active capture wired to `capture`. Fixtures inherit it so that
// their tests reach every part by name.
struct RecorderRig {
    RecorderRig()
        : loop(clock)
        , recorder(state, core::RecorderPlatform { input, keyboard, grabber, confiner, sound, dialogs, clock, loop },
              host, tray)
    {
        clock.nowMs = 5000;
        state.Task = -1;
    }

    core::ProgramState state;
    core::ReportLog log;
    core::BitmapList snaps;
    core::Capture capture;
    platform::fake::ManualClock clock;
    platform::fake::ManualEventLoop loop;
    platform::fake::FakeInputSource input;
    platform::fake::FakeKeyboardLayout keyboard;
    platform::fake::FakeScreenGrabber grabber;
    platform::fake::FakePointerConfiner confiner;
    platform::fake::FakeSoundPlayer sound;
    platform::fake::FakeUserDialogs dialogs;
    RecordingHost host;
    RecordingTray tray;
    core::JournalRecorder recorder;

    core::RecordingTarget target() { return { capture, snaps, log }; }
};

} // namespace gestalo::test
