#pragma once

// Program-wide state: one object owned by the application and handed by
// reference to whatever needs it; tests make their own. Names and start
// values are those the rest of the program and its files use.

#include <cstdint>
#include <string>

namespace gestalo::core {

struct Rect {
    int64_t Left = 0;
    int64_t Top = 0;
    int64_t Right = 0;
    int64_t Bottom = 0;

    int64_t width() const { return Right - Left; }
    int64_t height() const { return Bottom - Top; }
};

struct ProgramState {
    // Recording switches: 1 records the message kind, anything else does not.
    int iLeftMouseDown = 1;
    int iLeftMouseUp = 1;
    int iRightMouseDown = 1;
    int iRightMouseUp = 1;
    int iMiddleMouseDown = 1;
    int iMiddleMouseUp = 1;
    int iKeyDown = 1;
    int iKeyUp = 1;
    int iMouseMove = 0;
    // Events outside the capture area: 0 out-of-area event, 1 ignore, 2 confine the pointer.
    int iOOA = 2;
    // 0 screenshots on all events, 1 none, 2 none on pointer moves.
    int iCaptureScreen = 0;
    int iTimerSpeed = 20;
    int iCapturesPerEvent = 2;
    // JPEG quality of new snapshots, 1..100.
    int CompressionQuality = 80;

    // Recording state shared by the recorders.
    int Task = 0;
    std::string iEventId;
    std::string EventFriendlyName;
    int IconNum = 0;
    int64_t StartCapturingTime = 0;
    int64_t PreviousX = -1;
    int64_t PreviousY = -1;

    // Global recorder.
    bool Capturing = false;
    bool Pause = false;
    bool FHookStarted = false;
    std::string ControlKey;
    int SnapCounter = 0;
    Rect RecordAreaRect{0, 0, 800, 600};
    int JoyButtons[4] = {0, 0, 0, 0};
};

} // namespace gestalo::core
