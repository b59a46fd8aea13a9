/*
 * Checks the one-line caption shown for an event node: records are built with AddEventsNode, and
 * eventCaption is read back from the resulting node. Nodes that are not complete events are read
 * as plain trees.
 */
#include "core/editor/event_caption.h"

#include "core/base/tree_node.h"
#include "core/capture/capture.h"
#include "core/capture/event_records.h"

#include <gtest/gtest.h>

#include <string>

namespace gestalo::core {
namespace {

struct CaptionCase {
    std::string kind;
    std::string number, x, y, key;
    std::string caption;
};

TEST(EventCaption, ShowsNumberKindAndPositionOrCharacter)
{
    // Key codes decide the tail: 97 shows as the quoted character, 0 adds nothing, 13 shows as
    // #13, and 233 shows as that raw byte in quotes. Coordinates, even 4294967291, pass through as
    // text.
    const CaptionCase cases[] = {
        { "LeftButtonDown", "12", "500", "400", "", "12 LeftButtonDown (500, 400)" },
        { "KeyDown", "7", "", "", "97", "7 KeyDown 'a'" },
        { "KeyUp", "8", "", "", "0", "8 KeyUp" },
        { "KeyDown", "9", "", "", "13", "9 KeyDown #13" },
        { "KeyDown", "10", "", "", "233", "10 KeyDown '\xe9'" },
        { "OutOfArea", "3", "4294967291", "20", "", "3 OutOfArea (4294967291, 20)" },
        { "JoyForthUp", "4", "32767", "0", "", "4 JoyForthUp (32767, 0)" },
    };
    for (const CaptionCase& c : cases) {
        Capture capture;
        TreeNode* event
            = AddEventsNode(capture, { .id = c.number, .time = "0", .type = c.kind, .x = c.x, .y = c.y, .key = c.key });
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(eventCaption(*event), c.caption);
        // The caption is derived on demand; the node's own text stays "event".
        EXPECT_EQ(event->text(), "event");
    }
}

TEST(EventCaption, OtherNodesAndIncompleteEventsShowTheirText)
{
    TreeNode root;
    TreeNode& bare = root.addChild("event");
    EXPECT_EQ(eventCaption(bare), "event");
    TreeNode& attribute = bare.addChild("before=\"1.jpg\"");
    EXPECT_EQ(eventCaption(attribute), "before=\"1.jpg\"");
    // Without an id the kind alone; an id not made by a recorder is shown whole.
    bare.addChild("type=\"MouseMove\"");
    EXPECT_EQ(eventCaption(bare), "MouseMove");
    bare.addChild("id=\"step\"");
    EXPECT_EQ(eventCaption(bare), "step MouseMove");
}

} // namespace
} // namespace gestalo::core
