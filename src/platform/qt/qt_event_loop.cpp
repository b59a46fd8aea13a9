#include "platform/qt/qt_event_loop.h"

#include <QSocketNotifier>
#include <QTimer>

namespace gestalo::platform {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_callback)
                m_callback();
        });
    }
    void setIntervalMs(int intervalMs) override { m_timer.setInterval(intervalMs); }
    int intervalMs() const override { return m_timer.interval(); }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }
    void setCallback(std::function<void()> callback) override { m_callback = std::move(callback); }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_callback;
};

class QtFdWatch final : public FdWatch {
public:
    QtFdWatch(int fd, std::function<void()> onReadable)
        : m_notifier(fd, QSocketNotifier::Read)
        , m_onReadable(std::move(onReadable))
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { m_onReadable(); });
    }
    void setEnabled(bool enabled) override { m_notifier.setEnabled(enabled); }

private:
    QSocketNotifier m_notifier;
    std::function<void()> m_onReadable;
};

} // namespace

std::unique_ptr<Timer> QtEventLoop::createTimer() { return std::make_unique<QtTimer>(); }

std::unique_ptr<FdWatch> QtEventLoop::watchReadable(int fd, std::function<void()> onReadable)
{
    return std::make_unique<QtFdWatch>(fd, std::move(onReadable));
}

} // namespace gestalo::platform
