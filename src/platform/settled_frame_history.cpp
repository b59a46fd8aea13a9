#include "platform/settled_frame_history.h"

namespace gestalo::platform {

namespace {

// a is earlier than b, on a clock that wraps every 2^32 ms.
bool earlier(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

} // namespace

void SettledFrameHistory::noteChange(uint32_t timeMs)
{
    if (!m_anyChange || earlier(m_newestChangeMs, timeMs))
        m_newestChangeMs = timeMs;
    m_anyChange = true;
    m_changedSinceLastFrame = true;
}

void SettledFrameHistory::add(Frame frame)
{
    if (m_capacity == 0 || frame.empty())
        return;
    m_entries.push_back({ std::move(frame), m_anyChange, m_newestChangeMs });
    while (m_entries.size() > m_capacity)
        m_entries.pop_front();
    m_changedSinceLastFrame = false;
}

Frame SettledFrameHistory::frameBefore(uint32_t timeMs) const
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (!it->afterAnyChange || earlier(it->newestChangeMs, timeMs))
            return it->frame;
    }
    return {};
}

Frame SettledFrameHistory::current() const
{
    if (m_changedSinceLastFrame || m_entries.empty())
        return {};
    return m_entries.back().frame;
}

void SettledFrameHistory::clear()
{
    m_entries.clear();
    m_anyChange = false;
    m_changedSinceLastFrame = false;
    m_newestChangeMs = 0;
}

} // namespace gestalo::platform
