#pragma once

#include "platform/screen_grabber.h"

#include <cstdint>
#include <deque>

namespace gestalo::platform {

// The last few pictures of an area grabbed as the screen changed, each with
// the server time of the newest change reported before it was grabbed.
// Change reports and grab replies come in the order the server handled them,
// so a program's reaction to an input event at time T is always reported
// with a time of T or later: a frame grabbed before any such report arrived
// cannot show that reaction. Times are X server milliseconds, compared
// modulo 2^32.
class SettledFrameHistory {
public:
    explicit SettledFrameHistory(size_t capacity = 4)
        : m_capacity(capacity)
    {
    }

    // The server reported a change to the area at timeMs.
    void noteChange(uint32_t timeMs);
    // A frame whose grab was answered after every change noted so far.
    void add(Frame frame);
    // The newest frame that no change at or after timeMs went into; empty
    // when every kept frame may show one (the screen changes too fast).
    Frame frameBefore(uint32_t timeMs) const;
    void clear();
    // The newest frame while no change has been noted since it was added:
    // the screen as it is now. Empty otherwise.
    Frame current() const;

private:
    struct Entry {
        Frame frame;
        bool afterAnyChange = false;
        uint32_t newestChangeMs = 0;
    };

    size_t m_capacity;
    std::deque<Entry> m_entries;
    bool m_anyChange = false;
    bool m_changedSinceLastFrame = false;
    uint32_t m_newestChangeMs = 0;
};

} // namespace gestalo::platform
