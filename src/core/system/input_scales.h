#pragma once

// The program's scales of input parameters (those its profile files store)
// and the units of the X11 desktop they stand for.

#include "platform/desktop_settings.h"

#include <string>

namespace gestalo::core {

// Key repeat speed 0..31 is about 2.5..30 characters per second; values
// outside are clamped.
double keyboardSpeedToCharsPerSecond(int speed);
int keyboardSpeedToIntervalMs(int speed);
// The nearest speed for a repeat interval; a speed survives the round trip.
int keyboardSpeedFromIntervalMs(int intervalMs);

// Key repeat delay 0..3 is 250, 500, 750, 1000 ms.
int keyboardDelayToMs(int delay);
int keyboardDelayFromMs(int delayMs);

// Acceleration "0", "1", "2" is pointer speed x1, x2, x4 past the threshold.
// Other texts name no level: nullopt.
std::optional<platform::PointerControl> pointerControlForAcceleration(
    const std::string& level, const platform::PointerControl& current);
// The level nearest to the desktop's factor.
std::string accelerationFromPointerControl(const platform::PointerControl& control);

// Keyboard type number 1..8 from the keymap's model: 4 (enhanced 101/102
// keys) for PC models, 7 for Japanese ones, 8 (unrecognized) otherwise.
int keyboardTypeFromModel(const std::string& xkbModel);

// The flags of an accessibility time-out record: 1 time-out on, 2 feedback.
unsigned accessTimeOutFlags(bool timeOut, bool feedBack);
// The desktop counts the time-out in whole seconds; any positive time is
// at least one.
platform::AccessTimeout accessTimeoutFor(bool timeOut, bool feedBack, int timeOutMs);

} // namespace gestalo::core
