#pragma once

// Include only from .cpp files that include no Qt header.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace gestalo::platform::x11 {

struct KeyboardDescFree {
    void operator()(XkbDescPtr desc) const { XkbFreeKeyboard(desc, XkbAllComponentsMask, True); }
};
using KeyboardDescPtr = std::unique_ptr<XkbDescRec, KeyboardDescFree>;

// The core keyboard's current layout as the server has it; null on failure.
KeyboardDescPtr loadKeyboard(Display* display);

// The Latin-1 text a key types with the modifiers and layout group given;
// empty for keys that type nothing, for dead keys and for characters outside
// Latin-1.
std::string keyText(XkbDescPtr keyboard, unsigned keycode, unsigned modifiers, unsigned group);

} // namespace gestalo::platform::x11
