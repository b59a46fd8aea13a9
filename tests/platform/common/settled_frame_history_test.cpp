#include "platform/settled_frame_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gestalo::platform::Frame;
using gestalo::platform::SettledFrameHistory;

// Frames told apart by their width.
Frame frameNumber(int number) { return Frame::allocate(number, 1, nullptr); }

// Steps: "c<time>" notes a change, "f<n>" adds frame n.
SettledFrameHistory replay(const std::vector<std::string>& steps, size_t capacity = 4)
{
    SettledFrameHistory history(capacity);
    for (const std::string& step : steps) {
        if (step[0] == 'c')
            history.noteChange(static_cast<uint32_t>(std::stoul(step.substr(1))));
        else
            history.add(frameNumber(std::stoi(step.substr(1))));
    }
    return history;
}

TEST(SettledFrameHistory, ChoosesTheNewestFrameNoLaterChangeWentInto)
{
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        uint32_t eventMs;
        int expectedFrame; // 0: none
        size_t capacity = 4;
    };
    const Case cases[] = {
        { "unchanged screen", { "f1" }, 500, 1 },
        { "nothing grabbed yet", { "c100" }, 500, 0 },
        { "change well before the event", { "f1", "c100", "f2" }, 101, 2 },
        // A change in the event's own millisecond may be the reaction to it.
        { "change in the event's millisecond", { "f1", "c100", "f2" }, 100, 1 },
        { "reaction noted before the frame", { "f1", "c90", "f2", "c120", "f3" }, 110, 2 },
        { "change not grabbed yet", { "f1", "c90", "f2", "c95" }, 100, 2 },
        { "screen changing too fast", { "c100", "f1", "c101", "f2" }, 100, 0 },
        { "oldest frame dropped", { "f1", "c100", "f2", "c200", "f3" }, 100, 0, 2 },
        { "server clock wrapped", { "f1", "c4294967290", "f2" }, 5, 2 },
        { "event just before the wrap", { "f1", "c3", "f2" }, 4294967290u, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame frame = replay(c.steps, c.capacity).frameBefore(c.eventMs);
        EXPECT_EQ(frame.empty() ? 0 : frame.width, c.expectedFrame);
    }
}

} // namespace
