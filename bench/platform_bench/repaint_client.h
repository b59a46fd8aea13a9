#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

// Lets the repaint client's thread use Xlib beside the main thread's
// connections; call first, before any other Xlib call.
void initXlibThreads();

// A window that repaints itself in a new colour the instant a button or key
// is pressed in it, on a connection and thread of its own, as a quick
// toolkit program would. It takes the keyboard focus.
class RepaintClient {
public:
    struct Press {
        std::chrono::steady_clock::time_point receivedAt;
        uint32_t colourBefore = 0; // 0x00RRGGBB
    };

    static std::unique_ptr<RepaintClient> open(int x, int y, int width, int height);
    virtual ~RepaintClient() = default;
    // Waits up to timeoutMs for press number (counted from 1).
    virtual std::optional<Press> waitForPress(int number, int timeoutMs) = 0;
    // While animating, it also repaints about 60 times a second.
    virtual void setAnimating(bool animating) = 0;
};
