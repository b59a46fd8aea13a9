#include "platform/x11/x11_system_info.h"

#include "platform/x11/x11_display.h"

#include <X11/extensions/XInput2.h>

namespace gestalo::platform {

namespace {

class X11SystemInfo final : public SystemInfo {
public:
    // A pointer device is one the server treats as a pointer: every X server
    // has its virtual core pointer, so this is false only without a server.
    bool mousePresent() override
    {
        auto display = x11::openDisplay();
        if (!display)
            return false;
        int opcode = 0, event = 0, error = 0;
        if (!XQueryExtension(display.get(), "XInputExtension", &opcode, &event, &error))
            return true; // no way to ask: assume the core pointer
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(display.get(), XIAllDevices, &count);
        bool found = false;
        for (int i = 0; i < count; ++i) {
            if (devices[i].use == XIMasterPointer || devices[i].use == XISlavePointer)
                found = true;
        }
        XIFreeDeviceInfo(devices);
        return found;
    }
};

} // namespace

std::unique_ptr<SystemInfo> createX11SystemInfo() { return std::make_unique<X11SystemInfo>(); }

} // namespace gestalo::platform
