#pragma once

#include "platform/hook_record.h"
#include "platform/screen_grabber.h"

#include <string>

namespace gestalo::platform {

// A screenshot taken before an input event reached the program under the
// pointer, with the pointer position at that moment.
struct BeforeShot {
    Frame frame;
    Point pointer;

    bool empty() const { return frame.empty(); }
};

// Takes a screenshot of the capture area before each mouse button press is
// delivered, so the picture shows the screen as it was when the button went
// down, not after the program under the pointer has reacted. The global
// input source still reports the press; this only supplies its picture.
//
// All methods are for the main thread.
class BeforeShotSource {
public:
    virtual ~BeforeShotSource() = default;

    // Starts holding presses for the area (x1, y1)-(x2, y2). Returns false,
    // with the reason in notice(), when no press can be held at all.
    virtual bool start(int x1, int y1, int x2, int y2) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Empty while every press is held; otherwise a message for the operator
    // saying that some screenshots at the event may show the screen late.
    virtual std::string notice() const = 0;
    // The shot taken before record reached its program. Empty when there is
    // none: not a press, a button combination held by another program, a
    // pointer grabbed by another program, or a shot that came too late. Each
    // shot is handed out once. May wait a few milliseconds for the shot.
    virtual BeforeShot takeShotBefore(const HookRecord& record) = 0;
};

} // namespace gestalo::platform
