#pragma once

#include <cstdint>

namespace gestalo::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds of CLOCK_MONOTONIC truncated to 32 bits; wraps after ~49 days.
    virtual uint32_t tickCountMs() = 0;
};

class MonotonicClock final : public Clock {
public:
    uint32_t tickCountMs() override;
};

} // namespace gestalo::platform
