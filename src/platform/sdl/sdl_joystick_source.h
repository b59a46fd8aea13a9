#pragma once

#include "platform/joystick_source.h"

#include <memory>

namespace gestalo::platform {

// The SDL2 joystick subsystem, without SDL's event queue: every read updates
// the opened joystick and looks for newly attached ones.
std::unique_ptr<JoystickSource> createSdlJoystickSource();

} // namespace gestalo::platform
