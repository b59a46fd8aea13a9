#pragma once

#include "platform/event_loop.h"

namespace gestalo::platform {

// EventLoop on the Qt main thread: QTimer and QSocketNotifier.
class QtEventLoop final : public EventLoop {
public:
    std::unique_ptr<Timer> createTimer() override;
    std::unique_ptr<FdWatch> watchReadable(int fd, std::function<void()> onReadable) override;
};

} // namespace gestalo::platform
