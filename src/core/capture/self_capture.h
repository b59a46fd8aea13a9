#pragma once

// Self capture: records what the operator does in the program's own windows
// into hidden stores, independently of the global recorder, and hands them
// to a new capture window when it stops. The UI feeds it one SelfMessage per
// message the program's windows receive.

#include "core/capture/capture.h"
#include "core/capture/recorder_host.h"

#include <cstdint>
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
    SelfCapturer(ProgramState& state, BitmapList& bitmapList, TrayIcon& tray, SelfCapturePlatform platform);

    // Begin Self Capture; mainWindow is the main window's frame on the screen.
    void SelfCapture1Click(const Rect& mainWindow);
    // One message taken by the program's windows; ignored unless running.
    void SelfApplicationEventsMessage(const SelfMessage& message);
    // Pause Self Capture: false, after telling the operator, when nothing
    // runs; true when stopped, and the caller hands stores() to a new
    // capture window.
    bool StopSelfCapture1Click();
    // Stop Local Hook (Self): stops and keeps the stores as they are.
    void StopLocalHookSelf1Click();

    // The hidden stores: simulation document (Memo1), activity memo
    // (SelfMemoActivity) and event tree (SelfTreeViewEvents).
    Capture& stores() { return m_stores; }
    const Capture& stores() const { return m_stores; }

    // Milliseconds since self capture started, in 32 bits like the ticks.
    int64_t eventTime();

private:
    void stop();

    ProgramState& m_state;
    BitmapList& m_bitmapList;
    TrayIcon& m_tray;
    SelfCapturePlatform m_platform;
    Capture m_stores;
};

} // namespace gestalo::core
