#pragma once

#include "platform/keyboard_layout.h"

#include <memory>

namespace gestalo::platform {

// The keyboard layout of the X server at $DISPLAY. Without a display every
// key types nothing.
std::unique_ptr<KeyboardLayout> createX11KeyboardLayout();

} // namespace gestalo::platform
