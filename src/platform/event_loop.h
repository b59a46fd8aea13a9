#pragma once

#include <functional>
#include <memory>

namespace gestalo::platform {

// A timer of the main thread's event loop. Callbacks run on the main thread,
// between other events, never re-entrantly.
class Timer {
public:
    virtual ~Timer() = default;
    // A running timer restarts with the new interval.
    virtual void setIntervalMs(int intervalMs) = 0;
    virtual int intervalMs() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual void setCallback(std::function<void()> callback) = 0;
    // Starting an active timer restarts its interval.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Keeps a file descriptor watched while it lives.
class FdWatch {
public:
    virtual ~FdWatch() = default;
    virtual void setEnabled(bool enabled) = 0;
};

// The main thread's event loop, as seen by code that must not depend on Qt.
class EventLoop {
public:
    virtual ~EventLoop() = default;
    virtual std::unique_ptr<Timer> createTimer() = 0;
    // onReadable runs on the main thread whenever fd has data to read.
    virtual std::unique_ptr<FdWatch> watchReadable(int fd, std::function<void()> onReadable) = 0;
};

} // namespace gestalo::platform
