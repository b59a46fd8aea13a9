#include "core/editor/image_assignment.h"

#include "core/base/tree_node.h"
#include "core/capture/snapshot_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gestalo::core {
namespace {

struct Shot {
    std::string eventId;
    int beforeAfter;
};

// Entries without pictures: only the event ids and the before/after marks matter here.
void fill(BitmapList& list, const std::vector<Shot>& shots)
{
    for (const Shot& shot : shots) {
        TSnap snap;
        snap.EventId = shot.eventId;
        snap.BeforeAfter = shot.beforeAfter;
        list.append(std::move(snap));
    }
}

// Entries 0..8 belong to events 1..3, entry 9 is event 4's before, 10 and 11
// its after images, 12 event 5's before, 13 event 5's after.
const std::vector<Shot> kCapture = { { "1", 0 }, { "1", 1 }, { "1", 1 }, { "2", 0 }, { "2", 1 }, { "2", 1 }, { "3", 0 },
    { "3", 1 }, { "3", 1 }, { "4", 0 }, { "4", 1 }, { "4", 1 }, { "5", 0 }, { "5", 1 } };

TEST(ImageCandidates, BeforeAfterAndShowAllStrips)
{
    struct Case {
        const char* name;
        std::vector<Shot> shots;
        std::string eventId;
        int capturesPerEvent;
        std::optional<int> before;
        std::vector<int> strip;
        std::vector<int> allToTheEnd;
    };
    const std::vector<Case> cases = {
        { "after candidates, then a second run from the last one", kCapture, "4", 2, 9, { 10, 11, 11, 12 },
            { 10, 11, 12, 13 } },
        { "last after candidate is the last entry: shown twice, nothing after", kCapture, "5", 2, 12, { 13, 13 },
            { 13 } },
        { "no after candidate: the first entries of the list", { { "1", 0 }, { "2", 0 }, { "3", 0 } }, "2", 2, 1,
            { 0, 1 }, { 2 } },
        { "no candidate at all: show all starts at entry 1", kCapture, "99", 2, std::nullopt, { 0, 1 },
            { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 } },
        { "before candidate is the last entry: show all is empty", { { "1", 1 }, { "2", 0 } }, "2", 2, 1, { 0, 1 },
            {} },
        { "several before candidates: the last one counts", { { "1", 0 }, { "1", 0 }, { "1", 1 } }, "1", 2, 1, { 2, 2 },
            { 2 } },
        { "empty id (an attribute child) matches nothing", { { "", 0 }, { "", 1 } }, "", 2, std::nullopt, { 0, 1 },
            { 1 } },
        { "second run cut at the list end", { { "1", 0 } }, "1", 5, 0, { 0 }, {} },
        { "empty list", {}, "1", 2, std::nullopt, {}, {} },
        { "zero captures per event: only the after candidates", kCapture, "4", 0, 9, { 10, 11 }, { 10, 11, 12, 13 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapList list;
        fill(list, c.shots);
        EXPECT_EQ(beforeCandidate(list, c.eventId), c.before);
        EXPECT_EQ(afterStripEntries(list, c.eventId, c.capturesPerEvent), c.strip);
        EXPECT_EQ(allToTheEndEntries(list, c.eventId), c.allToTheEnd);
    }
}

// An event node with its image, hot-area and valid children as given.
TreeNode& addEvent(TreeNode& root, const std::vector<std::string>& children)
{
    TreeNode& event = root.addChild("event");
    for (const std::string& text : children)
        event.addChild(text);
    return event;
}

std::vector<std::string> texts(const TreeNode& event)
{
    std::vector<std::string> all;
    for (int i = 0; i < event.childCount(); ++i)
        all.push_back(event.child(i).text());
    return all;
}

void apply(const std::vector<NodeTextChange>& changes)
{
    for (const NodeTextChange& change : changes) {
        EXPECT_EQ(change.node->text(), change.oldText);
        change.node->setText(change.newText);
    }
}

const std::vector<std::string> kEmptyEvent
    = { "id=\"4\"", "before=\"\"", "after=\"\"", "x1=\"\"", "y1=\"\"", "x2=\"\"", "y2=\"\"", "valid=\"\"" };
const DroppedImage kImage12 { 12, 5, 6, 70, 80 };

TEST(ImageDrop, OnTheTree)
{
    struct Case {
        const char* name;
        std::vector<std::string> children;
        int target;
        DroppedImage image;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        { "after child: image, empty hot area and valid filled", kEmptyEvent, 2, kImage12,
            { "id=\"4\"", "before=\"\"", "after=\"12.jpg\"", "x1=\"5\"", "y1=\"6\"", "x2=\"70\"", "y2=\"80\"",
                "valid=\"1\"" } },
        { "before child of an event with a hot area already written keeps it",
            { "id=\"4\"", "before=\"\"", "x1=\"1\"", "y1=\"\"", "x2=\"3\"", "y2=\"4\"", "valid=\"0\"" }, 1, kImage12,
            { "id=\"4\"", "before=\"12.jpg\"", "x1=\"1\"", "y1=\"6\"", "x2=\"3\"", "y2=\"4\"", "valid=\"0\"" } },
        { "screenshot without hot area writes zeros", kEmptyEvent, 1, DroppedImage { 3 },
            { "id=\"4\"", "before=\"3.jpg\"", "after=\"\"", "x1=\"0\"", "y1=\"0\"", "x2=\"0\"", "y2=\"0\"",
                "valid=\"1\"" } },
        { "filled after child refuses", { "after=\"2.jpg\"", "x1=\"\"" }, 0, kImage12,
            { "after=\"2.jpg\"", "x1=\"\"" } },
        { "hot-area child refuses", kEmptyEvent, 3, kImage12, kEmptyEvent },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeNode root;
        TreeNode& event = addEvent(root, c.children);
        apply(treeDropChanges(event.child(c.target), c.image));
        EXPECT_EQ(texts(event), c.after);
    }
}

TEST(ImageDrop, AcceptedOnlyOnEmptyImageChildren)
{
    for (const auto& [text, accepted] : std::vector<std::pair<std::string, bool>> { { "before=\"\"", true },
             { "after=\"\"", true }, { "after=\"1.jpg\"", false }, { "before=\"0.jpg\"", false }, { "event", false },
             { "x1=\"\"", false }, { "valid=\"\"", false } }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(acceptsImageDrop(TreeNode(text)), accepted);
    }
}

TEST(ImageDrop, OnTheFieldReachesEverySelectedEvent)
{
    TreeNode root;
    TreeNode& first = addEvent(root, kEmptyEvent);
    TreeNode& second = addEvent(root, { "id=\"5\"", "before=\"1.jpg\"", "after=\"2.jpg\"", "x1=\"9\"" });
    TreeNode& third = addEvent(root, kEmptyEvent);
    TreeNode& skipped = addEvent(root, kEmptyEvent);
    // An event, a filled before child (replaced) and an attribute child of another kind (skipped).
    apply(fieldDropChanges(
        { &first, &second.child(1), &third, &skipped.child(3) }, ImageSlot::Before, DroppedImage { 7, 1, 2, 3, 4 }));

    const std::vector<std::string> filled = { "id=\"4\"", "before=\"7.jpg\"", "after=\"\"", "x1=\"1\"", "y1=\"2\"",
        "x2=\"3\"", "y2=\"4\"", "valid=\"\"" };
    EXPECT_EQ(texts(first), filled);
    EXPECT_EQ(
        texts(second), (std::vector<std::string> { "id=\"5\"", "before=\"7.jpg\"", "after=\"2.jpg\"", "x1=\"9\"" }));
    EXPECT_EQ(texts(third), filled);
    EXPECT_EQ(texts(skipped), kEmptyEvent);
}

TEST(ImageDrop, OnTheAfterFieldReplacesAnAssignedImage)
{
    TreeNode root;
    TreeNode& event = addEvent(root, { "after=\"2.jpg\"", "before=\"\"" });
    // An event selected together with its own after child changes that child once.
    const auto changes = fieldDropChanges({ &event, &event.child(0) }, ImageSlot::After, kImage12);
    apply(changes);
    EXPECT_EQ(texts(event), (std::vector<std::string> { "after=\"12.jpg\"", "before=\"\"" }));
    EXPECT_EQ(changes.size(), 1u);
}

} // namespace
} // namespace gestalo::core
