#include "ui/capture/joystick_poller.h"

#include "core/capture/joystick_capture.h"
#include "platform/joystick_source.h"

namespace gestalo::ui {

JoystickPoller::JoystickPoller(platform::JoystickSource& source, core::JoystickCapturer& capturer, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_capturer(capturer)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &JoystickPoller::poll);
}

void JoystickPoller::activate()
{
    if (m_poll.isActive())
        return;
    m_idleMs = kLookForJoystickMs; // look at once
    m_poll.start();
    poll();
}

bool JoystickPoller::joystickPresent() const { return m_source.isOpen(); }

void JoystickPoller::poll()
{
    if (!m_source.isOpen()) {
        // Looking for a device costs more than reading one: not on every tick.
        m_idleMs += kPollMs;
        if (m_idleMs < kLookForJoystickMs)
            return;
        m_idleMs = 0;
        if (!m_source.open())
            return;
    }
    platform::JoystickState reading;
    const bool read = m_source.read(reading);
    if (read)
        m_capturer.update(reading);
    if (read != m_present) {
        m_present = read;
        emit presenceChanged(read);
    }
}

} // namespace gestalo::ui
