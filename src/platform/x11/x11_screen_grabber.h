#pragma once

#include "platform/screen_grabber.h"

#include <memory>

namespace gestalo::platform {

enum class ScreenGrabTransport {
    // Shared-memory segments when the server can attach them, else copying.
    SharedMemoryIfAvailable,
    // Always copy the pixels through the connection (tens of ms a screen).
    Copy,
};

// Grabs the root window of $DISPLAY on a connection of its own. Returns null
// when no display can be opened.
//
// Call grab(), pointerPosition() and screenSize() from one thread. Frames may
// be released on any thread, and may outlive the grabber.
std::unique_ptr<ScreenGrabber> createX11ScreenGrabber(
    ScreenGrabTransport transport = ScreenGrabTransport::SharedMemoryIfAvailable);

} // namespace gestalo::platform
