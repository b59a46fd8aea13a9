#pragma once

// A joystick read by polling on the main thread.

#include <cstdint>
#include <string>

namespace gestalo::platform {

struct JoystickState {
    uint32_t buttons = 0; // bit k - 1 set while button k (1..32) is held
    double x = 0; // stick position per axis, -1 (left, up) to 1 (right, down)
    double y = 0;
};

class JoystickSource {
public:
    virtual ~JoystickSource() = default;
    // Opens the first joystick unless one is open; false when there is none.
    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    // The opened joystick's name; empty when none is open.
    virtual std::string name() const = 0;
    // The opened joystick's current state; false (and closed) once it is gone.
    virtual bool read(JoystickState& state) = 0;
};

} // namespace gestalo::platform
