#pragma once

#include "platform/desktop_settings.h"

#include <memory>

namespace gestalo::platform {

// The input and display parameters of the X server at $DISPLAY, on a
// connection of the object's own; null when no server can be reached.
std::unique_ptr<DesktopSettings> createX11DesktopSettings();

} // namespace gestalo::platform
