#pragma once

#include "platform/system_info.h"

#include <memory>

namespace gestalo::platform {

// Facts read from the X server at $DISPLAY.
std::unique_ptr<SystemInfo> createX11SystemInfo();

} // namespace gestalo::platform
