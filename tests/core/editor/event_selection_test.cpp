#include "core/editor/event_selection.h"

#include "core/base/program_state.h"
#include "core/base/tree_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gestalo::core {
namespace {

// Eight top-level events e1..e8, each with three attribute children.
class EventSelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 8; ++i) {
            TreeNode& e = root.addChild(std::string("e").append(std::to_string(i)));
            for (const char* a : { "a", "b", "c" })
                e.addChild(std::string(a) + std::to_string(i));
        }
    }
    TreeNode* event(int position) { return &root.child(position - 1); }

    static std::vector<std::string> texts(const EventSelection& s)
    {
        std::vector<std::string> out;
        for (const TreeNode* n : s.nodes())
            out.push_back(n->text());
        return out;
    }

    TreeNode root;
    EventSelection selection;
    ProgramState state;
};

TEST_F(EventSelectionTest, CtrlClickAddsSiblingsInOrder)
{
    selection.selectOnly(event(5));
    selection.addSibling(event(2));
    selection.addSibling(event(7));
    EXPECT_EQ(texts(selection), (std::vector<std::string> { "e5", "e2", "e7" }));
    EXPECT_EQ(selection.selected(), event(7));

    // Clicking a member again keeps the set and only changes the selected node.
    selection.addSibling(event(2));
    EXPECT_EQ(texts(selection), (std::vector<std::string> { "e5", "e2", "e7" }));
    EXPECT_EQ(selection.selected(), event(2));
    selection.makeSelected(event(5));
    EXPECT_EQ(selection.nodes().size(), 3u);
    EXPECT_EQ(selection.selected(), event(5));

    // A node of another parent cannot join: it starts a new selection.
    selection.addSibling(&event(3)->child(1));
    EXPECT_EQ(texts(selection), (std::vector<std::string> { "b3" }));
    selection.addSibling(&event(3)->child(2));
    EXPECT_EQ(texts(selection), (std::vector<std::string> { "b3", "c3" }));

    // Selecting an unselected node as the program does replaces the set.
    selection.makeSelected(event(1));
    EXPECT_EQ(texts(selection), (std::vector<std::string> { "e1" }));
    selection.selectOnly(nullptr);
    EXPECT_TRUE(selection.empty());
    EXPECT_EQ(selection.selected(), nullptr);
}

// "Select From-To" on one node, then a click (mouse-down selects the clicked
// node alone, mouse-up ends the range).
TEST_F(EventSelectionTest, FromToSelectsTheRangeUpToTheClickedSibling)
{
    struct Case {
        int from; // 0: nothing selected when the item is chosen
        int clicked;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases {
        { 3, 6, { "e6", "e5", "e4", "e3" } },
        { 3, 2, { "e2" } },
        { 3, 3, { "e3" } },
        { 1, 8, { "e8", "e7", "e6", "e5", "e4", "e3", "e2", "e1" } },
        { 0, 4, { "e4" } },
    };
    for (const Case& c : cases) {
        selection.selectOnly(c.from ? event(c.from) : nullptr);
        startFromToSelection(state, selection);
        EXPECT_TRUE(state.SelectFromTo);

        selection.selectOnly(event(c.clicked));
        finishFromToSelection(state, selection, event(c.clicked));
        EXPECT_EQ(texts(selection), c.expected) << c.from << " to " << c.clicked;
        EXPECT_FALSE(state.SelectFromTo);
    }
}

TEST_F(EventSelectionTest, FromToEndsOnTheNextMouseUpEvenAwayFromNodes)
{
    selection.selectOnly(event(2));
    startFromToSelection(state, selection);
    finishFromToSelection(state, selection, nullptr);
    EXPECT_FALSE(state.SelectFromTo);

    // The following click is a plain one again.
    selection.selectOnly(event(5));
    finishFromToSelection(state, selection, event(5));
    EXPECT_EQ(texts(selection), (std::vector<std::string> { "e5" }));
}

TEST_F(EventSelectionTest, SelectFromToNodesStopsAtTheFirstSibling)
{
    selection.selectOnly(event(3));
    selection.selectFromToNodes(event(3), 10);
    EXPECT_EQ(texts(selection), (std::vector<std::string> { "e3", "e2", "e1" }));
}

} // namespace
} // namespace gestalo::core
