#pragma once

#include "platform/before_shot_source.h"

#include <functional>
#include <memory>

namespace gestalo::platform {

struct X11ButtonGrabberOptions {
    // Runs on the grab thread while a press holds the pointer, before the
    // area is grabbed. Tests stall it to see the watchdog let the press go.
    std::function<void()> onPressHeld;
};

// Shots before input events on the X server at $DISPLAY. A synchronous
// passive grab of buttons 1 to 3 on the root window freezes the pointer at
// each press; a thread of its own secures the area's picture and replays the
// press to its window at once, whatever the main thread is doing. For keys,
// moves and releases it keeps the last few grabs of the area, taken as the
// DAMAGE extension reports changes.
std::unique_ptr<BeforeShotSource> createX11ButtonGrabber(X11ButtonGrabberOptions options = {});

} // namespace gestalo::platform
