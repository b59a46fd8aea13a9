#pragma once

// Include only from .cpp files that include no Qt header.

#include <X11/Xlib.h>

namespace gestalo::platform::x11 {

// Catches the protocol errors of one connection while it lives. Xlib routes
// errors through one process-wide handler whose default exits the program;
// our requests that may fail (a rectangle past a screen that just shrank, a
// segment the server cannot see) must fail softly instead. One trap at a
// time, on the thread that talks to the connection; sync() (or a request that
// waits for its reply) before asking caught() or letting the trap go.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display)
    {
        s_display = display;
        s_errorCode = 0;
        s_previous = XSetErrorHandler(&ErrorTrap::record);
    }
    ~ErrorTrap()
    {
        XSetErrorHandler(s_previous);
        s_display = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // A round trip: the errors of every request sent so far have arrived.
    void sync() { XSync(s_display, False); }
    bool caught() const { return s_errorCode != 0; }
    int errorCode() const { return s_errorCode; }

private:
    static int record(Display* display, XErrorEvent* event)
    {
        if (display == s_display) {
            s_errorCode = event->error_code;
            return 0;
        }
        // Another connection's error is not ours to hide.
        return s_previous ? s_previous(display, event) : 0;
    }

    static inline XErrorHandler s_previous = nullptr;
    static inline Display* s_display = nullptr;
    static inline int s_errorCode = 0;
};

} // namespace gestalo::platform::x11
