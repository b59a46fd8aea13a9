#pragma once

// Self capture: records what the operator does in the program's own windows
// into a capture of its own, independently of the global recorder; the
// caller hands that capture to a new capture window when it stops. The UI feeds it one SelfMessage per
// message the program's windows receive.

#include "core/capture/capture.h"
#include "core/capture/recorder_host.h"
#include "core/capture/recording_target.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gestalo::platform {
class Clock;
class ScreenGrabber;
class UserDialogs;
} // namespace gestalo::platform

namespace gestalo::core {

class BitmapList;
struct ProgramState;
struct Rect;

// Message numbers of the kinds self capture records; every other message is
// only counted in the activity lines.
namespace self_message {
constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kMouseMove = 512;
constexpr uint32_t kLeftButtonDown = 513;
constexpr uint32_t kLeftButtonUp = 514;
constexpr uint32_t kRightButtonDown = 516;
constexpr uint32_t kRightButtonUp = 517;
constexpr uint32_t kMiddleButtonDown = 519;
constexpr uint32_t kMiddleButtonUp = 520;
} // namespace self_message

struct SelfMessage {
    uint32_t message = 0;
    int64_t x = 0; // pointer position on the screen, for pointer messages
    int64_t y = 0;
    int keyChar = 0; // key messages: code (0..255) of the character the key types, 0 when none
};

struct SelfCapturePlatform {
    platform::ScreenGrabber& grabber;
    platform::Clock& clock;
    platform::UserDialogs& dialogs;
};

class SelfCapturer {
public:
    SelfCapturer(ProgramState& state, TrayIcon& tray, SelfCapturePlatform platform);

    // Begin Self Capture into target, a capture of its own (never one that is
    // open in a window); mainWindow is the main window's frame on the
    // screen. False, after telling the operator, when one already runs.
    bool beginSelfCapture(const Rect& mainWindow, RecordingTarget target);
    // One message taken by the program's windows; ignored unless running.
    void SelfApplicationEventsMessage(const SelfMessage& message);
    // Pause Self Capture: false, after telling the operator, when nothing
    // runs; true when stopped, and the caller hands the target's capture to
    // a new capture window.
    bool pauseSelfCapture();
    // Stop Local Hook (Self): stops; the caller drops the target.
    void stopLocalHook();

    // What the running (or last) self capture records into: simulation
    // document, activity lines, event tree, snapshots and report log.
    const std::optional<RecordingTarget>& target() const { return m_target; }
    // The target is going away.
    void forgetTarget() { m_target.reset(); }

    // Milliseconds since self capture started, in 32 bits like the ticks.
    int64_t eventTime();

private:
    void stop();

    ProgramState& m_state;
    TrayIcon& m_tray;
    SelfCapturePlatform m_platform;
    std::optional<RecordingTarget> m_target;
};

} // namespace gestalo::core
