/*
 * Checks the rules that judge event nodes in the capture tree. These cover when an attribute has a
 * value, when an event is complete, and which icon each event and attribute gets. They also check
 * numbering and sibling navigation, reading an event's fields, parsing flag indexes, and rewriting
 * the simulation header. The events are built with AddEventsNode and then edited through the
 * helpers below, so each test starts from the children the recorder writes.
 */
#include "core/editor/event_tree_rules.h"

#include "core/base/program_state.h"
#include "core/base/tree_node.h"
#include "core/capture/capture.h"
#include "core/capture/event_records.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace gestalo::core {
namespace {

// An event node as the recorder makes it; the description is a single blank
// so that only the image and hot-area children lack a value.
TreeNode& addEvent(Capture& capture, const std::string& kind, int number)
{
    // Only key events carry a key code and text flag 1, so both branches of the recorder's key
    // handling are exercised.
    const bool key = kind == "KeyDown" || kind == "KeyUp";
    TreeNode* node = AddEventsNode(capture,
        { .id = std::to_string(number),
            .time = std::to_string(number * 100),
            .type = kind,
            .x = "10",
            .y = "20",
            .key = key ? "65" : "",
            .text = key ? "1" : "0" });
    return *node;
}

// Returns the first child whose text starts with prefix. If none does, it records a failure and
// returns the event itself, so the test goes on without dereferencing null.
TreeNode& childStartingWith(TreeNode& event, const std::string& prefix)
{
    for (int i = 0; i < event.childCount(); ++i) {
        if (event.child(i).text().rfind(prefix, 0) == 0)
            return event.child(i);
    }
    ADD_FAILURE() << "no child " << prefix;
    return event;
}

// These are the seven children the recorder leaves without a value; filling them makes a recorded
// event complete.
void fillImagesAndHotArea(TreeNode& event)
{
    childStartingWith(event, "before=").setText("before=\"0.jpg\"");
    childStartingWith(event, "after=").setText("after=\"1.jpg\"");
    for (const char* name : { "x1", "y1", "x2", "y2" })
        childStartingWith(event, std::string(name) + "=").setText(std::string(name) + "=\"0\"");
}

struct ValueCase {
    std::string text;
    bool hasValue;
};

// IsNodeEmpty returns true when a value is present. Counting from the first quote on, `x1="0"`
// leaves three characters (true), `x1=""` two (false), and `x1="` one (false). A text with no
// quote has no value.
TEST(EventTreeRules, AttributeHasValueWhenMoreThanTwoCharactersFollowItsFirstQuote)
{
    const std::vector<ValueCase> cases {
        { "x1=\"\"", false },
        { "x1=\"0\"", true },
        { "description=\" \"", true },
        { "before=\"12.jpg\"", true },
        { "novalue", false },
        { "x1=\"", false },
        { "x1=\"\"\"", true },
        { "", false },
        { "event", false },
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(IsNodeEmpty(TreeNode(c.text)), c.hasValue) << c.text;
}

// CheckNode fails as soon as any child lacks a value; a node without children passes. Clearing key
// after filling shows any empty child counts, not only images and hot area.
TEST(EventTreeRules, EventNodeIsCompleteWhenNoChildLacksAValue)
{
    TreeNode childless("event");
    EXPECT_TRUE(CheckNode(childless));

    Capture capture;
    TreeNode& event = addEvent(capture, "LeftButtonDown", 1);
    EXPECT_FALSE(CheckNode(event));
    fillImagesAndHotArea(event);
    EXPECT_TRUE(CheckNode(event));
    childStartingWith(event, "key=").setText("key=\"\"");
    EXPECT_FALSE(CheckNode(event));
}

// Expected image indexes for one event kind before and after it is complete.
struct KindIconCase {
    std::string kind;
    int incomplete;
    int complete;
};

// Lets gtest print a case as its kind instead of raw bytes.
void PrintTo(const KindIconCase& c, std::ostream* os) { *os << c.kind; }

class KindIconTest : public ::testing::TestWithParam<KindIconCase> { };

// Every kind: the not-complete icon when new, the complete one once images
// and hot area are filled, and back when one of them is cleared.
TEST_P(KindIconTest, KindIconFollowsCompleteness)
{
    const KindIconCase& c = GetParam();
    Capture capture;
    TreeNode& event = addEvent(capture, c.kind, 1);
    EXPECT_EQ(event.imageIndex(), c.incomplete);

    fillImagesAndHotArea(event);
    UpDateTreeViewIcons(capture.eventTree());
    EXPECT_EQ(event.imageIndex(), c.complete);

    childStartingWith(event, "y2=").setText("y2=\"\"");
    UpDateTreeViewIcons(capture.eventTree());
    EXPECT_EQ(event.imageIndex(), c.incomplete);
}

// Mouse and key kinds go from index n to n + 10 when complete, e.g. KeyDown 6 to 16. Joystick
// kinds run backwards, e.g. JoyPrimaryDown 29 to 21. The lambda names each instance after its
// kind.
INSTANTIATE_TEST_SUITE_P(AllKinds, KindIconTest,
    ::testing::Values(KindIconCase { "LeftButtonDown", 0, 10 }, KindIconCase { "LeftButtonUp", 1, 11 },
        KindIconCase { "RightButtonDown", 2, 12 }, KindIconCase { "RightButtonUp", 3, 13 },
        KindIconCase { "MiddleButtonDown", 4, 14 }, KindIconCase { "MiddleButtonUp", 5, 15 },
        KindIconCase { "KeyDown", 6, 16 }, KindIconCase { "KeyUp", 7, 17 }, KindIconCase { "MouseMove", 9, 19 },
        KindIconCase { "JoyPrimaryDown", 29, 21 }, KindIconCase { "JoyPrimaryUp", 30, 22 },
        KindIconCase { "JoySecondaryDown", 31, 23 }, KindIconCase { "JoySecondaryUp", 32, 24 },
        KindIconCase { "JoyThirdDown", 33, 25 }, KindIconCase { "JoyThirdUp", 34, 26 },
        KindIconCase { "JoyForthDown", 35, 27 }, KindIconCase { "JoyForthUp", 36, 28 }),
    [](const auto& info) { return info.param.kind; });

// Attributes get 18 with a value and 8 without. The recorder's single-blank description counts as
// a value, while its empty after= does not.
TEST(EventTreeRules, AttributeIconsFollowTheirValues)
{
    Capture capture;
    TreeNode& event = addEvent(capture, "KeyDown", 1);
    TreeNode& before = childStartingWith(event, "before=");
    TreeNode& key = childStartingWith(event, "key=");
    before.setText("before=\"3.jpg\"");
    key.setText("key=\"\"");
    UpDateTreeViewIcons(capture.eventTree());
    EXPECT_EQ(before.imageIndex(), 18);
    EXPECT_EQ(key.imageIndex(), 8);
    EXPECT_EQ(childStartingWith(event, "description=").imageIndex(), 18);
    EXPECT_EQ(childStartingWith(event, "after=").imageIndex(), 8);
}

// An OutOfArea event stays at index 0 even when complete. A node with no type keeps the index it
// was given (5), yet its valued child still gets 18.
TEST(EventTreeRules, OutOfAreaAndUnknownEventsKeepTheirIcon)
{
    Capture capture;
    TreeNode& outOfArea = addEvent(capture, "OutOfArea", 1);
    fillImagesAndHotArea(outOfArea);
    UpDateTreeViewIcons(capture.eventTree());
    EXPECT_EQ(outOfArea.imageIndex(), 0);

    TreeNode& untyped = capture.eventTree().addChild("event", 5);
    untyped.addChild("x=\"1\"");
    UpDateTreeViewIcons(capture.eventTree());
    EXPECT_EQ(untyped.imageIndex(), 5);
    EXPECT_EQ(untyped.child(0).imageIndex(), 18);
}

// Twelve complete-shape LeftButtonDown events directly under the tree root, reached by 1-based
// position.
class NumberedTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 12; ++i)
            addEvent(capture, "LeftButtonDown", i);
    }
    TreeNode& root() { return capture.eventTree(); }
    TreeNode* event(int position) { return &root().child(position - 1); }

    Capture capture;
};

// Positions are 1-based among the root's children. An attribute child or no selection gives -1,
// and the count is still shown. An empty tree with nothing selected shows only "/".
TEST_F(NumberedTree, NumberingShowsPositionAndCount)
{
    EXPECT_EQ(GetNumberOfNodesFromRoot(root()), 12);
    struct Case {
        const TreeNode* selected;
        int position;
        std::string text;
    };
    const std::vector<Case> cases {
        { event(1), 1, "1 / 12" },
        { event(3), 3, "3 / 12" },
        { event(12), 12, "12 / 12" },
        { &event(3)->child(2), -1, "-1 / 12" },
        { nullptr, -1, "-1 / 12" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetNodePosition(c.selected, root()), c.position) << c.text;
        EXPECT_EQ(numberingText(c.selected, root()), c.text);
    }
    TreeNode empty;
    EXPECT_EQ(numberingText(nullptr, empty), "/");
    EXPECT_EQ(GetNumberOfNodesFromRoot(empty), 0);
}

// Steps stay among the current node's siblings and report moved false at either end. With nothing
// selected, Next acts as if the first event were selected and lands on event 2, while Previous
// stays on event 1. Attribute children navigate within their event, whose last child is index 16.
TEST_F(NumberedTree, NavigationStepsAmongSiblings)
{
    struct Case {
        const char* name;
        TreeNode* from;
        Direction direction;
        TreeNode* expected;
        bool moved;
    };
    TreeNode* attribute = &event(5)->child(4);
    const std::vector<Case> cases {
        { "next", event(3), Direction::Next, event(4), true },
        { "previous", event(3), Direction::Previous, event(2), true },
        { "next on the last", event(12), Direction::Next, event(12), false },
        { "previous on the first", event(1), Direction::Previous, event(1), false },
        { "next without selection", nullptr, Direction::Next, event(2), true },
        { "previous without selection", nullptr, Direction::Previous, event(1), false },
        { "next attribute", attribute, Direction::Next, &event(5)->child(5), true },
        { "last attribute", &event(5)->child(16), Direction::Next, &event(5)->child(16), false },
    };
    for (const Case& c : cases) {
        const NavigationStep step = navigate(root(), c.from, c.direction);
        EXPECT_EQ(step.selected, c.expected) << c.name;
        EXPECT_EQ(step.moved, c.moved) << c.name;
    }
    TreeNode empty;
    // An empty tree gives no node at all.
    EXPECT_EQ(navigate(empty, nullptr, Direction::Next).selected, nullptr);
}

// Field values are the texts between the quotes. The recorder stores the id as "event7" and the
// key as -1 for mouse events. Fail, Immersive and Valid start at 0, 0 and 1.
TEST(EventTreeRules, FieldValuesComeFromTheChildrenOfAnEventNode)
{
    Capture capture;
    TreeNode& event = addEvent(capture, "RightButtonUp", 7);
    childStartingWith(event, "x1=").setText("x1=\"15\"");
    childStartingWith(event, "before=").setText("before=\"4.jpg\"");
    std::map<EventField, std::string> fields;
    for (auto& [field, value] : eventFieldValues(event))
        fields[field] = value;

    const std::map<EventField, std::string> expected {
        { EventField::Id, "event7" },
        { EventField::Time, "700" },
        { EventField::Type, "RightButtonUp" },
        { EventField::Description, " " },
        { EventField::X, "10" },
        { EventField::Y, "20" },
        { EventField::Key, "-1" },
        { EventField::Text, "0" },
        { EventField::Before, "4.jpg" },
        { EventField::After, "" },
        { EventField::X1, "15" },
        { EventField::Y1, "" },
        { EventField::X2, "" },
        { EventField::Y2, "" },
        { EventField::Fail, "0" },
        { EventField::Immersive, "0" },
        { EventField::Valid, "1" },
    };
    EXPECT_EQ(fields, expected);

    EXPECT_TRUE(eventFieldValues(event.child(0)).empty()) << "an attribute child shows no fields";
}

// Values come in child order with duplicates kept. Unknown names and names in another case are
// dropped, and a name with no quotes yields an empty value.
TEST(EventTreeRules, FieldValueEdgeTexts)
{
    TreeNode event("event");
    event.addChild("x=\"5\"");
    event.addChild("x=\"6\""); // a later child wins
    event.addChild("x1="); // no quotes: empty value
    event.addChild("unknown=\"1\"");
    event.addChild("Fail=\"1\""); // case matters
    const auto values = eventFieldValues(event);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], std::make_pair(EventField::X, std::string("5")));
    EXPECT_EQ(values[1], std::make_pair(EventField::X, std::string("6")));
    EXPECT_EQ(values[2], std::make_pair(EventField::X1, std::string()));
}

// Only whole decimal numbers parse; a blank, a trailing letter or a leading space all give -1.
TEST(EventTreeRules, FlagItemIndexAcceptsOnlyDecimalIntegers)
{
    const std::vector<std::pair<std::string, int>> cases {
        { "0", 0 },
        { "1", 1 },
        { "2", 2 },
        { "", -1 },
        { "x", -1 },
        { "1a", -1 },
        { " 1", -1 },
    };
    for (const auto& [value, index] : cases)
        EXPECT_EQ(flagItemIndex(value), index) << value;
}

// The header takes its id, name and description from the capture's labels. The six geometry
// attributes are kept when all parse as integers, in either quote style and any order. Otherwise
// the rectangle comes from RecordAreaRect, where 810 - 10 gives w 800 and 620 - 20 gives h 600,
// and the resolution comes from the arguments.
TEST(EventTreeRules, HeaderRewriteKeepsTheRecordedAreaAndResolution)
{
    ProgramState state;
    state.RecordAreaRect = { 10, 20, 810, 620 };
    const struct {
        const char* name;
        std::string header;
        std::string geometry; // what the new header records between description and name
    } cases[] {
        // An opened project: recorded elsewhere, on another screen.
        { "opened project",
            "<simulation id=\"old\" name=\"Old\"  x=\"5\" y=\"-6\" w=\"640\" h=\"480\" description=\"\" "
            "resw=\"1280\" resh=\"1024\">",
            "x=\"5\" y=\"-6\" w=\"640\" h=\"480\"|resw=\"1280\" resh=\"1024\"" },
        { "single quotes, other order",
            "<simulation resh='768' resw='1024' h='2' w='3' y='4' x='1' id='a' name='b > c'>",
            "x=\"1\" y=\"4\" w=\"3\" h=\"2\"|resw=\"1024\" resh=\"768\"" },
        // Nothing usable recorded: the program's area and this screen.
        { "no geometry", "<simulation id=\"old\">",
            "x=\"10\" y=\"20\" w=\"800\" h=\"600\"|resw=\"1920\" resh=\"1080\"" },
        { "a value that is no number", "<simulation id=\"1\" x=\"5\" y=\"6\" w=\"7px\" h=\"8\" resw=\"9\" resh=\"9\">",
            "x=\"10\" y=\"20\" w=\"800\" h=\"600\"|resw=\"1920\" resh=\"1080\"" },
        { "damaged tag", "<simulation id=\"1\" x=\"5",
            "x=\"10\" y=\"20\" w=\"800\" h=\"600\"|resw=\"1920\" resh=\"1080\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Capture capture;
        capture.setSimulationLines({ c.header, "<task id=\"task0\" />", "</simulation>" });
        capture.LabelID = "cap1";
        capture.LabelName = "New name";
        capture.LabelDescription = "desc";

        ASSERT_TRUE(UpDateXMLHeader(capture, state, 1920, 1080));
        const std::string geometry = c.geometry;
        // The bar splits the expected geometry into the part written before description and the
        // resolution written after it.
        const size_t bar = geometry.find('|');
        EXPECT_EQ(capture.simulationLines(),
            (std::vector<std::string> { "<simulation id=\"cap1\" name=\"New name\"  " + geometry.substr(0, bar)
                    + " description=\"desc\" " + geometry.substr(bar + 1) + ">",
                "<task id=\"task0\" />", "</simulation>" }));
    }

    // With no lines there is no header to rewrite, so the call fails and adds nothing.
    Capture empty;
    EXPECT_FALSE(UpDateXMLHeader(empty, state, 1920, 1080));
    EXPECT_TRUE(empty.simulationLines().empty());
}

} // namespace
} // namespace gestalo::core
