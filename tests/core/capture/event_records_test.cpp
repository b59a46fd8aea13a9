/*
 * Tests the event-kind table and the text that is built from event data. Each KindCase row names
 * one kind and fixes its tree icon, snapshot icon and message number, together with the activity,
 * task and action lines for one event. Further tests pin decimal(), escaping in the simulation
 * header, the shape and icons of nodes added by AddEventsNode and SelfAddEventsNode, the text
 * TakeString writes, and how ExtractValueFromTTreeNode reads a value back from a node.
 */
#include "core/capture/capture.h"
#include "core/capture/event_records.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

namespace gestalo::core {
namespace {

// One row per kind: its table facts and the three lines of one event.
struct KindCase {
    std::string kind;
    int treeIcon;
    int snapshotIcon;
    // A message of 0 marks a kind that findEventKindByMessage must not return.
    uint32_t message;
    // The event passed to activityLine, taskLine and actionLine.
    EventLine line;
    std::string activity;
    std::string task;
    // Empty for OutOfArea, which has no action line.
    std::string action;
};

// Lets gtest print a row by its kind name instead of as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.kind; }

// Builds a pointer or joystick event whose two key fields stay empty.
EventLine at(int n, std::string t, std::string x, std::string y)
{
    return { n, std::move(t), std::move(x), std::move(y), "", "" };
}
// Builds a key event whose position fields stay empty.
EventLine key(int n, std::string t, std::string charCode, std::string keyValue)
{
    return { n, std::move(t), "", "", std::move(charCode), std::move(keyValue) };
}

// The expected texts are compared exactly, so the uneven wording and spacing between rows must
// stay as written. In the KeyUp row, charCode "0" feeds the activity and task lines while keyValue
// "-1" feeds the action. OutOfArea writes event="OOA".
const std::vector<KindCase> kKindCases = {
    { "LeftButtonDown", 0, 10, 513, at(0, "1500", "640", "4294967286"),
        "Left Mouse Down at X pos 640 and Y pos 4294967286 at time:1500",
        R"(<task id="task0" time="1500" event="LeftButtonDown" x="640" y="4294967286" before="" after="" />)",
        R"(<action id="event0" type="mousePress" time="1500" valid="1" fail="0" immersive="0" text="0" x="640" y="4294967286" button="left" />)" },
    { "LeftButtonUp", 1, 11, 514, at(1, "1620", "641", "480"), "Left Mouse Up at pos X:641 and Y:480 at time:1620",
        R"(<task id="task1" time="1620" event="LeftButtonUp" x="641" y="480" before="" after="" />)",
        R"(<action id="event1" type="mouseRelease" time="1620" valid="1" fail="0" immersive="0" text="0" x="641" y="480" button="left" />)" },
    { "RightButtonDown", 2, 12, 516, at(2, "2000", "10", "20"),
        "Right Mouse Down at X pos 10 and Y pos 20 at time:2000",
        R"(<task id="task2" time="2000" event="RightButtonDown" x="10" y="20" before="" after="" />)",
        R"(<action id="event2" type="mousePress" time="2000" valid="1" fail="0" immersive="0" text="0" x="10" y="20" button="right" />)" },
    { "RightButtonUp", 3, 13, 517, at(3, "2100", "11", "21"), "Right Mouse Up at X pos 11 and Y pos 21 at time:2100",
        R"(<task id="task3" time="2100" event="RightButtonUp" x="11" y="21" before="" after="" />)",
        R"(<action id="event3" type="mouseRelease" time="2100" valid="1" fail="0" immersive="0" text="0" x="11" y="21" button="right" />)" },
    { "MiddleButtonDown", 4, 14, 519, at(4, "3000", "0", "0"), "Middle Mouse Down at X:0 and Y: 0 at time:3000",
        R"(<task id="task4" time="3000" event="MiddleButtonDown" x="0" y="0" before="" after="" />)",
        R"(<action id="event4" type="mousePress" time="3000" valid="1" fail="0" immersive="0" text="0" x="0" y="0" button="middle" />)" },
    { "MiddleButtonUp", 5, 15, 520, at(5, "3050", "1", "2"), "Middle Mouse Up at X:1 and Y: 2 at time:3050",
        R"(<task id="task5" time="3050" event="MiddleButtonUp" x="1" y="2" before="" after="" />)",
        R"(<action id="event5" type="mouseRelease" time="3050" valid="1" fail="0" immersive="0" text="0" x="1" y="2" button="middle" />)" },
    { "KeyDown", 6, 16, 256, key(6, "4000", "97", "97"), "Key down, that corresponds to char: 97 at time:4000",
        R"(<task id="task6" time="4000" event="KeyDown" key="97" before="" after="" />)",
        R"(<action id="event6" type="keyPress" time="4000" valid="1" fail="0" immersive="0" text="1" key="97"/>)" },
    { "KeyUp", 7, 17, 257, key(7, "4090", "0", "-1"), "Key up, that corresponds to char: 0 at time:4090",
        R"(<task id="task7" time="4090" event="KeyUp" key="0" before="" after="" />)",
        R"(<action id="event7" type="keyRelease" time="4090" valid="1" fail="0" immersive="0" text="1" key="-1"/>)" },
    { "MouseMove", 9, 19, 512, at(8, "-5", "300", "200"), "Mouse Position at X:300 and Y: 200 at time:-5",
        R"(<task id="task8" time="-5" event="MouseMove" x="300" y="200" before="" after="" />)",
        R"(<action id="event8" type="MouseMove" time="-5" immersive="0" x="300" y="200"/>)" },
    { "OutOfArea", 0, -1, 0, at(9, "5000", "7745", "1"), "Out Of Area at X:7745 and Y: 1 at time:5000",
        R"(<task id="task9" time="5000" event="OOA" x="7745" y="1" before="" after="" />)", "" },
    { "JoyPrimaryDown", 29, 21, 0, at(10, "6000", "-64", "32"),
        "Joystick primary button down at JX: -64, JY:32 at time:6000",
        R"(<task id="task10" time="6000" event="JoyPrimaryDown" x="-64" y="32" before="" after="" />)",
        R"(<action id="event10" type="joystickBtnPress" time="6000" valid="1" fail="0" immersive="0" text="0" button="1"/>)" },
    { "JoyPrimaryUp", 30, 22, 0, at(11, "6001", "0", "0"), "Joystick primary button up at JX: 0, JY:0 at time:6001",
        R"(<task id="task11" time="6001" event="JoyPrimaryUp" x="0" y="0" before="" after="" />)",
        R"(<action id="event11" type="joystickBtnRelease" time="6001" valid="1" fail="0" immersive="0" text="0" button="1"/>)" },
    { "JoySecondaryDown", 31, 23, 0, at(12, "6002", "1", "2"),
        "Joystick secondary button down at JX: 1, JY:2 at time:6002",
        R"(<task id="task12" time="6002" event="JoySecondaryDown" x="1" y="2" before="" after="" />)",
        R"(<action id="event12" type="joystickBtnPress" time="6002" valid="1" fail="0" immersive="0" text="0" button="2"/>)" },
    { "JoySecondaryUp", 32, 24, 0, at(13, "6003", "1", "2"), "Joystick secondary button up at JX: 1, JY:2 at time:6003",
        R"(<task id="task13" time="6003" event="JoySecondaryUp" x="1" y="2" before="" after="" />)",
        R"(<action id="event13" type="joystickBtnRelease" time="6003" valid="1" fail="0" immersive="0" text="0" button="2"/>)" },
    { "JoyThirdDown", 33, 25, 0, at(14, "6004", "3", "4"), "Joystick third button down at JX: 3, JY:4 at time:6004",
        R"(<task id="task14" time="6004" event="JoyThirdDown" x="3" y="4" before="" after="" />)",
        R"(<action id="event14" type="joystickBtnPress" time="6004" valid="1" fail="0" immersive="0" text="0" button="3"/>)" },
    { "JoyThirdUp", 34, 26, 0, at(15, "6005", "3", "4"), "Joystick third button up at JX: 3, JY:4 at time:6005",
        R"(<task id="task15" time="6005" event="JoyThirdUp" x="3" y="4" before="" after="" />)",
        R"(<action id="event15" type="joystickBtnRelease" time="6005" valid="1" fail="0" immersive="0" text="0" button="3"/>)" },
    { "JoyForthDown", 35, 27, 0, at(16, "6006", "5", "6"), "Joystick forth button down at JX: 5, JY:6 at time:6006",
        R"(<task id="task16" time="6006" event="JoyForthDown" x="5" y="6" before="" after="" />)",
        R"(<action id="event16" type="joystickBtnPress" time="6006" valid="1" fail="0" immersive="0" text="0" button="4"/>)" },
    { "JoyForthUp", 36, 28, 0, at(17, "6007", "5", "6"), "Joystick forth button up at JX: 5, JY:6 at time:6007",
        R"(<task id="task17" time="6007" event="JoyForthUp" x="5" y="6" before="" after="" />)",
        R"(<action id="event17" type="joystickBtnRelease" time="6007" valid="1" fail="0" immersive="0" text="0" button="4"/>)" },
};

class EventKindLines : public ::testing::TestWithParam<KindCase> { };

TEST_P(EventKindLines, TableFactsAndLinesAreExact)
{
    const KindCase& c = GetParam();
    const EventKind* kind = findEventKind(c.kind);
    ASSERT_NE(kind, nullptr);
    // The icon the event node gets in the tree, not the table's field.
    Capture capture;
    // Key kinds need a non-empty key or AddEventsNode adds nothing, so "65" is passed for them and
    // "-1" for the rest.
    const bool key = kind->source == EventSource::Keyboard;
    const TreeNode* node = AddEventsNode(
        capture, { .id = "1", .time = "0", .type = c.kind, .x = "1", .y = "2", .key = key ? "65" : "-1" });
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->imageIndex(), c.treeIcon);
    EXPECT_EQ(kind->snapshotIcon, c.snapshotIcon);
    // A row with message 0 expects no kind from the lookup; any other row expects this same kind
    // back.
    EXPECT_EQ(findEventKindByMessage(c.message), c.message ? kind : nullptr);
    EXPECT_EQ(activityLine(*kind, c.line), c.activity);
    EXPECT_EQ(taskLine(*kind, c.line), c.task);
    EXPECT_EQ(actionLine(*kind, c.line), c.action);
}

// Names each instance after its kind.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, EventKindLines, ::testing::ValuesIn(kKindCases), [](const auto& info) { return info.param.kind; });

TEST(EventKinds, TableHoldsEveryKindOnceAndNothingElse)
{
    // The table size matches the rows, and every row's name is found, so each kind appears once.
    EXPECT_EQ(eventKinds().size(), kKindCases.size());
    EXPECT_EQ(&outOfAreaKind(), findEventKind("OutOfArea"));
    // Lookup by name is exact: no case folding, no trimming, and the task name "OOA" is not a
    // lookup name. Unknown names get tree icon 0.
    for (const char* unknown : { "", "leftbuttondown", "JoyFourthDown", "OOA", "LeftButtonDown " }) {
        EXPECT_EQ(findEventKind(unknown), nullptr) << unknown;
        EXPECT_EQ(eventTreeIcon(unknown), 0) << unknown;
    }
    // Numbers close to the listed ones, and 0 itself, must find no kind.
    for (uint32_t message : { 0u, 75u, 515u, 518u, 522u })
        EXPECT_EQ(findEventKindByMessage(message), nullptr) << message;
}

TEST(EventRecords, DecimalCoversTheUnsignedPositionRange)
{
    // The values span from INT64_MIN up to 4294967295 and beyond, so no 32-bit limit applies.
    EXPECT_EQ(decimal(0), "0");
    EXPECT_EQ(decimal(-1), "-1");
    EXPECT_EQ(decimal(4294967295LL), "4294967295");
    EXPECT_EQ(decimal(INT64_MIN), "-9223372036854775808");
}

TEST(EventRecords, SimulationHeaderHasTwoBlanksBeforeX)
{
    // With an empty id and name, the attributes still appear as empty strings.
    EXPECT_EQ(simulationHeaderLine("17", "Login test", Rect { 100, 50, 900, 650 }, "first run", 1920, 1080),
        R"(<simulation id="17" name="Login test"  x="100" y="50" w="800" h="600" description="first run" resw="1920" resh="1080">)");
    EXPECT_EQ(simulationHeaderLine("", "", Rect { -8, -8, 1928, 1088 }, "", 1920, 1080),
        R"(<simulation id="" name=""  x="-8" y="-8" w="1936" h="1096" description="" resw="1920" resh="1080">)");
}

// Captions are typed by the operator; whatever they hold, the document must
// stay readable XML and give them back unchanged.
TEST(EventRecords, SimulationHeaderKeepsCaptionsWithMarkupCharactersReadable)
{
    const std::string description = "Fish & \"Chips\" <menu>";
    const std::string line = simulationHeaderLine("a&b", "Q<1>", Rect { 0, 0, 10, 10 }, description, 1920, 1080);
    EXPECT_EQ(line,
        R"(<simulation id="a&amp;b" name="Q&lt;1&gt;"  x="0" y="0" w="10" h="10" description="Fish &amp; &quot;Chips&quot; &lt;menu&gt;" resw="1920" resh="1080">)");
    // Parsing header plus closing tag with pugixml shows the line is well-formed XML and that the
    // escaped captions read back unchanged.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string((line + "</simulation>").c_str()));
    EXPECT_EQ(std::string(document.child("simulation").attribute("description").value()), description);
    EXPECT_EQ(std::string(document.child("simulation").attribute("name").value()), "Q<1>");
}

// Children of a node as (text, icon) pairs.
std::vector<std::pair<std::string, int>> children(const TreeNode& node)
{
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < node.childCount(); ++i)
        out.emplace_back(node.child(i).text(), node.child(i).imageIndex());
    return out;
}

using Children = std::vector<std::pair<std::string, int>>;

// Overrides only the two add callbacks. Because it logs the child count inside the added notice, a
// count of 17 proves the node is fully built before listeners hear of it.
struct RecordingListener : CaptureListener {
    void eventNodeAboutToBeAdded(int row) override { calls.push_back("about " + std::to_string(row)); }
    void eventNodeAdded(TreeNode& node) override
    {
        calls.push_back("added " + std::to_string(node.index()) + " with " + std::to_string(node.childCount()));
    }
    std::vector<std::string> calls;
};

class AddEventsNodeTest : public ::testing::Test {
protected:
    void SetUp() override { capture.addListener(listener); }

    // Every event added through this helper gets time "1500".
    TreeNode* add(const std::string& id, const std::string& type, const std::string& x, const std::string& y,
        const std::string& echar)
    {
        return AddEventsNode(capture, { .id = id, .time = "1500", .type = type, .x = x, .y = y, .key = echar });
    }

    Capture capture;
    RecordingListener listener;
};

TEST_F(AddEventsNodeTest, MouseEventHasSeventeenChildrenInOrderWithIcons)
{
    // The 17 children come in a fixed order. The id gets an "event" prefix, the description
    // defaults to a single blank, and the listed values get icon 18 while the fixed empty ones get
    // 8.
    TreeNode* node = add("0", "LeftButtonDown", "640", "480", "-1");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(), "event");
    EXPECT_EQ(node->imageIndex(), 0);
    EXPECT_EQ(node->parent(), &capture.eventTree());
    const Children expected = {
        { R"(id="event0")", 18 },
        { R"(time="1500")", 18 },
        { R"(type="LeftButtonDown")", 18 },
        { R"(description=" ")", 18 },
        { R"(x="640")", 18 },
        { R"(y="480")", 18 },
        { R"(key="-1")", 18 },
        { R"(text="0")", 18 },
        { R"(before="")", 8 },
        { R"(after="")", 8 },
        { R"(x1="")", 8 },
        { R"(y1="")", 8 },
        { R"(x2="")", 8 },
        { R"(y2="")", 8 },
        { R"(fail="0")", 18 },
        { R"(immersive="0")", 18 },
        { R"(valid="1")", 18 },
    };
    EXPECT_EQ(children(*node), expected);
    // The node is announced at row 0 and reported only once it holds all 17 children.
    EXPECT_EQ(listener.calls, (std::vector<std::string> { "about 0", "added 0 with 17" }));
}

TEST_F(AddEventsNodeTest, KeyEventHasEmptyPositionWithIconEight)
{
    add("0", "LeftButtonDown", "1", "2", "-1");
    // As the second node added it sits at row 1; KeyUp takes icon 7, and the empty x and y get
    // icon 8 like any other empty value.
    TreeNode* node = add("3", "KeyUp", "", "", "0");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->index(), 1);
    EXPECT_EQ(node->imageIndex(), 7);
    const Children expected = {
        { R"(id="event3")", 18 },
        { R"(time="1500")", 18 },
        { R"(type="KeyUp")", 18 },
        { R"(description=" ")", 18 },
        { R"(x="")", 8 },
        { R"(y="")", 8 },
        { R"(key="0")", 18 },
        { R"(text="0")", 18 },
        { R"(before="")", 8 },
        { R"(after="")", 8 },
        { R"(x1="")", 8 },
        { R"(y1="")", 8 },
        { R"(x2="")", 8 },
        { R"(y2="")", 8 },
        { R"(fail="0")", 18 },
        { R"(immersive="0")", 18 },
        { R"(valid="1")", 18 },
    };
    EXPECT_EQ(children(*node), expected);
}

TEST_F(AddEventsNodeTest, KeyKindWithoutKeyValueAddsNothing)
{
    // A key kind with an empty key is refused with no node and no notice at all.
    EXPECT_EQ(add("0", "KeyDown", "", "", ""), nullptr);
    EXPECT_EQ(add("1", "KeyUp", "5", "6", ""), nullptr);
    EXPECT_EQ(capture.eventTree().childCount(), 0);
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(AddEventsNodeTest, EmptyKeyValueOfOtherKindsBecomesMinusOne)
{
    // For other kinds an empty key becomes "-1" (child 6) with icon 18; MouseMove itself takes
    // icon 9.
    TreeNode* node = add("2", "MouseMove", "5", "6", "");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->child(6).text(), R"(key="-1")");
    EXPECT_EQ(node->child(6).imageIndex(), 18);
    EXPECT_EQ(node->imageIndex(), 9);
}

TEST_F(AddEventsNodeTest, IconsFollowTheKindAndUnknownKindsKeepZero)
{
    // An unknown kind is still added, and both it and OutOfArea get icon 0.
    for (const std::string kind : { "OutOfArea", "Nonsense", "JoyForthUp", "RightButtonUp" })
        add("1", kind, "1", "2", "-1");
    const TreeNode& root = capture.eventTree();
    EXPECT_EQ(root.child(0).imageIndex(), 0);
    EXPECT_EQ(root.child(1).imageIndex(), 0);
    EXPECT_EQ(root.child(2).imageIndex(), 36);
    EXPECT_EQ(root.child(3).imageIndex(), 3);
}

TEST_F(AddEventsNodeTest, EmptyArgumentsGetIconEight)
{
    // With every field given as empty, the id is just "event" and each empty child gets icon 8.
    // The exceptions are type and key, which becomes "-1" and gets 18.
    TreeNode* node = AddEventsNode(capture,
        { .id = "",
            .time = "",
            .type = "MouseMove",
            .description = "",
            .x = "",
            .y = "",
            .key = "",
            .text = "",
            .fail = "",
            .immersive = "",
            .valid = "" });
    ASSERT_NE(node, nullptr);
    const Children expected = {
        { R"(id="event")", 8 },
        { R"(time="")", 8 },
        { R"(type="MouseMove")", 18 },
        { R"(description="")", 8 },
        { R"(x="")", 8 },
        { R"(y="")", 8 },
        { R"(key="-1")", 18 },
        { R"(text="")", 8 },
        { R"(before="")", 8 },
        { R"(after="")", 8 },
        { R"(x1="")", 8 },
        { R"(y1="")", 8 },
        { R"(x2="")", 8 },
        { R"(y2="")", 8 },
        { R"(fail="")", 8 },
        { R"(immersive="")", 8 },
        { R"(valid="")", 8 },
    };
    EXPECT_EQ(children(*node), expected);
}

TEST(SelfAddEventsNode, LeavesOutTheDescription)
{
    // Writes into a bare root with no capture. Without a description there are 16 children, so x
    // sits at index 3 and valid at 15, and a key kind with an empty key is still refused.
    TreeNode root;
    TreeNode* node = SelfAddEventsNode(
        root, { .id = "0", .time = "12", .type = "RightButtonDown", .x = "3", .y = "4", .key = "-1" });
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->childCount(), 16);
    EXPECT_EQ(node->imageIndex(), 2);
    EXPECT_EQ(node->child(2).text(), R"(type="RightButtonDown")");
    EXPECT_EQ(node->child(3).text(), R"(x="3")");
    EXPECT_EQ(node->child(15).text(), R"(valid="1")");
    EXPECT_EQ(
        SelfAddEventsNode(root, { .id = "1", .time = "12", .type = "KeyDown", .x = "", .y = "", .key = "" }), nullptr);
    EXPECT_EQ(root.childCount(), 1);
}

TEST_F(AddEventsNodeTest, TakeStringWritesTwoBlanksAfterTheElementName)
{
    TreeNode* node = add("4", "LeftButtonUp", "10", "20", "-1");
    ASSERT_NE(node, nullptr);
    // TakeString writes "<event " and then a blank before each child, which makes two blanks
    // before the first child. The last child is followed directly by "/>".
    EXPECT_EQ(TakeString(*node),
        R"(<event  id="event4" time="1500" type="LeftButtonUp" description=" " x="10" y="20" key="-1" text="0" )"
        R"(before="" after="" x1="" y1="" x2="" y2="" fail="0" immersive="0" valid="1"/>)");
}

TEST(TakeString, OtherNodesHaveNoElementName)
{
    TreeNode task("task");
    task.addChild("a=\"1\"");
    task.addChild("b");
    // Only the exact name "event" gets the "<event " prefix. Other nodes, "Event" included, give
    // just the blank-led children followed by "/>", so a childless "event" yields "<event />".
    EXPECT_EQ(TakeString(task), R"( a="1" b/>)");
    EXPECT_EQ(TakeString(TreeNode("event")), "<event />");
    EXPECT_EQ(TakeString(TreeNode("Event")), "/>");
}

// The name labels the test instance.
struct ExtractCase {
    std::string name;
    std::vector<std::string> children;
    std::string prop;
    std::string expected;
};

class ExtractValue : public ::testing::TestWithParam<ExtractCase> { };

TEST_P(ExtractValue, ComparesTheFirstTwoCharacters)
{
    const ExtractCase& c = GetParam();
    TreeNode node("event");
    for (const auto& text : c.children)
        node.addChild(text);
    // Per the cases: only a two-letter prop can match, against a child's first two characters. The
    // value runs from after =" to the character before the last, and a later match replaces an
    // earlier one. "idle" gives "idl", and id="a"b" keeps the inner quote.
    EXPECT_EQ(ExtractValueFromTTreeNode(node, c.prop), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtractValue,
    ::testing::ValuesIn(std::vector<ExtractCase> {
        { "Id", { R"(id="event12")", R"(time="5")" }, "id", "event12" },
        { "OneLetterNameNeverMatches", { R"(x="640")", R"(y="480")" }, "x", "" },
        { "ThreeLetterNameNeverMatches", { R"(key="97")" }, "key", "" },
        { "TwoLetterPrefixOfLongerName", { R"(time="5")" }, "ti", "5" },
        { "CaseSensitive", { R"(ID="event1")" }, "id", "" },
        { "MissingChild", { R"(time="5")", R"(type="KeyUp")" }, "id", "" },
        { "NoChildren", {}, "id", "" },
        { "EmptyValue", { R"(x1="")" }, "x1", "" },
        { "LaterMatchWins", { R"(x1="3")", R"(x1="77")" }, "x1", "77" },
        { "LaterEmptyMatchWins", { R"(x1="3")", R"(x1="")" }, "x1", "" },
        { "NoQuoteDropsLastCharacter", { "idle" }, "id", "idl" },
        { "ValueWithInnerQuote", { R"(id="a"b")" }, "id", R"(a"b)" },
        { "OnlyOpeningQuote", { R"(id=")" }, "id", "" },
        { "ShortChildText", { "i" }, "i", "" },
    }),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace gestalo::core
