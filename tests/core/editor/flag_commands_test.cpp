/*
 * Checks the editor commands that set flag attributes on event nodes. markAttribute maps a menu
 * command on one attribute's text to its new text, the combo box and item to update, or a refusal
 * message. clearedContent and typedNodeText shape text the user edits so the saved tree still
 * reads back. attributeEdits turns a selection into the list of node-text writes to perform.
 */
#include "core/editor/flag_commands.h"

#include "core/base/tree_node.h"
#include "core/base/tree_text.h"
#include "core/capture/capture.h"
#include "core/capture/event_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gestalo::core {
namespace {

TreeNode& addEvent(Capture& capture, int number)
{
    return *AddEventsNode(capture,
        { .id = std::to_string(number), .time = "0", .type = "LeftButtonDown", .x = "10", .y = "20", .key = "" });
}

TreeNode& child(TreeNode& event, std::string_view prefix)
{
    for (int i = 0; i < event.childCount(); ++i)
        if (event.child(i).text().rfind(prefix, 0) == 0)
            return event.child(i);
    ADD_FAILURE() << "no child " << prefix;
    return event;
}

// box and item name the combo field and index that show the new value; refusal is the message when
// the command does not apply.
struct MarkCase {
    MarkCommand command;
    std::string nodeText;
    bool applies;
    std::string newText;
    EventField box;
    int item;
    std::string refusal;
};

TEST(MarkAttribute, ReplacesTheMatchingAttributeOrRefuses)
{
    // A text only needs to start with the command's attribute name. A wrong name gets a refusal,
    // and that message can be empty, as for MarkAsHardFail on text.
    const MarkCase cases[] = {
        { MarkCommand::MarkAsTextInput, "text=\"0\"", true, "text=\"1\"", EventField::Text, 1, "" },
        { MarkCommand::UnmarkAsTextInput, "text=\"2\"", true, "text=\"0\"", EventField::Text, 0, "" },
        { MarkCommand::MarkAsTextComplete, "text=\"\"", true, "text=\"2\"", EventField::Text, 2, "" },
        { MarkCommand::MarkAsHardFail, "fail=\"0\"", true, "fail=\"1\"", EventField::Fail, 1, "" },
        { MarkCommand::MarkAsSoftFail, "fail=\"1\"", true, "fail=\"0\"", EventField::Fail, 0, "" },
        { MarkCommand::MarkAsImmersive, "immersive=\"0\"", true, "immersive=\"1\"", EventField::Immersive, 1, "" },
        { MarkCommand::MarkAsNonImmersive, "immersive=\"1\"", true, "immersive=\"0\"", EventField::Immersive, 0, "" },
        { MarkCommand::Valid, "valid=\"0\"", true, "valid=\"1\"", EventField::Valid, 1, "" },
        { MarkCommand::NonValid, "valid=\"1\"", true, "valid=\"0\"", EventField::Valid, 0, "" },
        // The whole text is replaced, whatever followed the name.
        { MarkCommand::MarkAsHardFail, "failure", true, "fail=\"1\"", EventField::Fail, 1, "" },
        // Refusals: another attribute, an event node, case, a too-short text.
        { MarkCommand::MarkAsTextInput, "event", false, "", EventField::Text, 1, "This is not a text input field!" },
        { MarkCommand::MarkAsHardFail, "text=\"0\"", false, "", EventField::Fail, 1, "" },
        { MarkCommand::MarkAsImmersive, "Immersive=\"0\"", false, "", EventField::Immersive, 1,
            "This is not an immersive input field!" },
        { MarkCommand::Valid, "vali", false, "", EventField::Valid, 1, "This is not an validation input field!" },
        { MarkCommand::NonValid, "", false, "", EventField::Valid, 0, "This is not an validation input field!" },
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.nodeText + " / " + std::to_string(static_cast<int>(c.command)));
        const MarkOutcome outcome = markAttribute(c.nodeText, c.command);
        EXPECT_EQ(outcome.applies, c.applies);
        EXPECT_EQ(outcome.newText, c.newText);
        EXPECT_EQ(outcome.box, c.box);
        EXPECT_EQ(outcome.item, c.item);
        EXPECT_EQ(std::string(outcome.refusal), c.refusal);
    }
}

// Everything between the first and last quote goes. A text with one quote keeps it on both sides,
// so `half"open` becomes `half""open`, and a text without quotes is unchanged.
TEST(ClearedContent, KeepsNameAndQuotes)
{
    const std::pair<std::string, std::string> cases[] = {
        { "key=\"-1\"", "key=\"\"" },
        { "before=\"event3_1.jpg\"", "before=\"\"" },
        { "x1=\"\"", "x1=\"\"" },
        { "description=\"say \"hi\"\"", "description=\"\"" },
        { "no quote", "no quote" },
        { "half\"open", "half\"\"open" },
        { "", "" },
    };
    for (const auto& [text, cleared] : cases)
        EXPECT_EQ(clearedContent(text), cleared) << text;
}

// Tabs, carriage returns and newlines each become one space; quotes and markup characters stay.
TEST(TypedNodeText, KeepsTheTreeFileReadable)
{
    // A leading tab would nest the node under its neighbour once saved and read back.
    EXPECT_EQ(typedNodeText("\tfail=\"1\""), " fail=\"1\"");
    EXPECT_EQ(typedNodeText("a\r\nb\tc"), "a  b c");
    EXPECT_EQ(typedNodeText("any \"text\" <&>"), "any \"text\" <&>");

    Capture capture;
    TreeNode& event = addEvent(capture, 1);
    child(event, "fail=").setText(typedNodeText("\tfail=\"1\""));
    // After a save and reload, the one event still holds its 17 children, so the edited attribute
    // did not become a node of its own.
    const std::unique_ptr<TreeNode> reread = parseTreeText(treeText(capture.eventTree()), "events");
    ASSERT_EQ(reread->childCount(), 1);
    EXPECT_EQ(reread->child(0).childCount(), 17);
}

class AttributeEditsTest : public ::testing::Test {
protected:
    AttributeEditsTest()
    {
        for (int n = 0; n < 3; ++n)
            events.push_back(&addEvent(capture, n));
    }
    Capture capture;
    std::vector<TreeNode*> events;
};

TEST_F(AttributeEditsTest, EveryEventOfTheSelectionInSelectionOrder)
{
    const std::vector<TreeNode*> selection { events[2], events[0], events[1] };
    const std::vector<NodeTextEdit> edits = attributeEdits(selection, "valid", "1");
    ASSERT_EQ(edits.size(), 3u);
    for (size_t i = 0; i < edits.size(); ++i) {
        EXPECT_EQ(edits[i].node, &child(*selection[i], "valid="));
        EXPECT_EQ(edits[i].text, "valid=\"1\"");
    }
}

// Each selected attribute child is mapped to its event and yields its own edit, so the same node
// can appear twice.
TEST_F(AttributeEditsTest, AttributeChildrenReachTheirEventOncePerSelectedChild)
{
    TreeNode& event = *events[1];
    const std::vector<NodeTextEdit> edits = attributeEdits({ &child(event, "x="), &child(event, "y=") }, "fail", "1");
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].node, &child(event, "fail="));
    EXPECT_EQ(edits[1].node, &child(event, "fail="));
}

// Matching is by prefix, and the written text replaces the matched child's whole text with the
// requested name.
TEST_F(AttributeEditsTest, EveryChildStartingWithTheNameIsWritten)
{
    // "text" also matches a child that merely begins with it.
    TreeNode& event = *events[0];
    event.addChild("textual=\"x\"");
    const std::vector<NodeTextEdit> edits = attributeEdits({ &event }, "text", "2");
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].node, &child(event, "text="));
    EXPECT_EQ(edits[1].node, &child(event, "textual="));
    EXPECT_EQ(edits[1].text, "text=\"2\"");
}

TEST_F(AttributeEditsTest, DescriptionIsWrittenAsTyped)
{
    const std::vector<NodeTextEdit> edits = attributeEdits({ events[0] }, "description", "a \"b\" <c>");
    ASSERT_EQ(edits.size(), 1u);
    // The description value is written inside the quotes unchanged, inner quotes included.
    EXPECT_EQ(edits[0].text, "description=\"a \"b\" <c>\"");
}

TEST_F(AttributeEditsTest, NothingForAnEmptySelectionOrANodeWithoutEvent)
{
    EXPECT_TRUE(attributeEdits({}, "valid", "1").empty());
    // A top-level node that is no event has only the tree root above it,
    // whose children are the events themselves.
    TreeNode& stray = capture.eventTree().addChild("valid=\"0\"");
    EXPECT_TRUE(attributeEdits({ &stray }, "valid", "1").empty());
    // A field without a flag attribute name writes nothing.
    EXPECT_TRUE(attributeEdits({ events[0] }, flagAttributeName(EventField::Before), "1").empty());
}

} // namespace
} // namespace gestalo::core
