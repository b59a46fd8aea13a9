#pragma once

#include "platform/hook_record.h"

#include <functional>
#include <string>

namespace gestalo::platform {

// System-wide source of mouse and keyboard messages, delivered in order on
// the main thread (through the EventLoop it was built with).
class GlobalInputSource {
public:
    using Handler = std::function<void(const HookRecord&)>;

    virtual ~GlobalInputSource() = default;

    // Begins delivering records to handler. Returns false, with a reason in
    // lastError(), when no system-wide source can be had.
    virtual bool start(Handler handler) = 0;
    // Stops delivery; no record reaches the handler after this returns.
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual std::string lastError() const = 0;
};

} // namespace gestalo::platform
