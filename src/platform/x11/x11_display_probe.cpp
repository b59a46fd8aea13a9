#include "platform/x11/x11_display_probe.h"

#include "platform/x11/x11_display.h"

namespace gestalo::platform {

bool x11DisplayAnswers(const std::string& displayName)
{
    const x11::DisplayPtr display(XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str()));
    return display != nullptr;
}

} // namespace gestalo::platform
