#pragma once

#include "platform/pointer_confiner.h"

#include <memory>

namespace gestalo::platform {

// Confines the pointer of $DISPLAY with pointer barriers (XFixes 5) on a
// connection of its own, and warps it back when an absolute move jumped past
// them. Without barriers on the server it confines by warping alone. Returns
// null when no display can be opened. Use from one thread.
std::unique_ptr<PointerConfiner> createX11PointerConfiner();

} // namespace gestalo::platform
