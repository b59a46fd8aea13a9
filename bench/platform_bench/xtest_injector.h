#pragma once

#include <memory>

// Injects pointer motion and buttons through XTest on a connection of its own, as a
// second program would.
class XTestInjector {
public:
    static std::unique_ptr<XTestInjector> open();
    virtual ~XTestInjector() = default;
    // Moves the pointer and flushes the request to the server.
    virtual void movePointer(int x, int y) = 0;
    // Presses or releases a button where the pointer is, and flushes.
    virtual void setButton(int button, bool pressed) = 0;
    // Presses or releases the key of the letter a, and flushes.
    virtual void setKeyA(bool pressed) = 0;
};
