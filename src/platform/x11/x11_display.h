#pragma once

// Shared RAII helpers of the X11 backends. Include only from .cpp files that
// include no Qt header: Xlib's macros (Bool, Status, KeyPress) clash with Qt.

#include <X11/Xlib.h>

#include <memory>

namespace gestalo::platform::x11 {

struct DisplayCloser {
    void operator()(Display* display) const
    {
        if (display)
            XCloseDisplay(display);
    }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Opens a connection of its own to $DISPLAY; null when none can be had.
inline DisplayPtr openDisplay() { return DisplayPtr(XOpenDisplay(nullptr)); }

struct XFreeDeleter {
    void operator()(void* data) const
    {
        if (data)
            XFree(data);
    }
};

} // namespace gestalo::platform::x11
