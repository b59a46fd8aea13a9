#pragma once

namespace gestalo::platform {

// Facts about the machine the program runs on.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // False when the system reports no pointing device at all.
    virtual bool mousePresent() = 0;
};

} // namespace gestalo::platform
