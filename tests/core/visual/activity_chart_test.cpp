/*
 * Checks buildActivityChart, which turns the lines of a recorded simulation document into chart
 * bars and row labels. It draws a 1 ms bar on its kind's row for each event, a span on row 5 for
 * each mouse press matched to a later release, and nine placeholders that keep every row on the
 * axis. Helpers build documents in the recorders' attribute order and pick out bars of one kind.
 * The tests cover row assignment, press and release pairing through FindNextEvent, and the axis
 * maximum. They also cover bar order, which elements are skipped, how failures empty the chart
 * into an error text, and the hover text barDescription gives each bar.
 */
#include "core/visual/activity_chart.h"

#include "core/base/error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace gestalo::core {
namespace {

using testing::HasSubstr;

// Opening line shared by the documents below; most add a separate closing line, which one test
// leaves off on purpose.
constexpr const char* kHeader = "<simulation id=\"1\" name=\"n\"  x=\"0\" y=\"0\" w=\"9\" h=\"9\" description=\"\" "
                                "resw=\"1920\" resh=\"1080\">";

// A task line as the recorders write it (attribute order included).
std::string task(int n, const std::string& kind, const std::string& time)
{
    return "<task id=\"task" + std::to_string(n) + "\" time=\"" + time + "\" event=\"" + kind
        + "\" x=\"1\" y=\"2\" before=\"\" after=\"\" />";
}

// The document of the given events, numbered from 0, as (kind, time) pairs.
std::vector<std::string> document(const std::vector<std::pair<std::string, std::string>>& events)
{
    std::vector<std::string> lines { kHeader };
    // Event n gets id taskn, so the event numbers expected below equal positions in the list
    // given.
    int n = 0;
    for (const auto& [kind, time] : events)
        lines.push_back(task(n++, kind, time));
    lines.emplace_back("</simulation>");
    return lines;
}

std::vector<ChartBar> barsOf(const ActivityChart& chart, BarKind kind)
{
    // Keeps chart order, which the order-sensitive tests rely on.
    std::vector<ChartBar> bars;
    for (const ChartBar& bar : chart.bars)
        if (bar.kind == kind)
            bars.push_back(bar);
    return bars;
}

using Span = std::tuple<int64_t, int64_t, int64_t>; // start, end, event number

std::vector<Span> spansOf(const ActivityChart& chart)
{
    std::vector<Span> spans;
    // Also checks that every span sits on row 5 under the shared label, so each case only needs to
    // list times and event numbers.
    for (const ChartBar& bar : barsOf(chart, BarKind::Span)) {
        EXPECT_EQ(bar.row, 5);
        EXPECT_EQ(bar.label, "Sum Mouse Activity");
        spans.emplace_back(bar.start, bar.end, bar.eventNumber);
    }
    return spans;
}

TEST(ActivityChart, EmptyRootGivesTheNinePlaceholdersAndAnAxisOfOneMillisecond)
{
    // A root with no children still gets all nine placeholders from 0 to 1 with their labels, and
    // the axis spans just those placeholders.
    const ActivityChart chart = buildActivityChart({ kHeader, "</simulation>" });

    EXPECT_TRUE(chart.error.empty());
    const std::vector<std::pair<int, std::string>> expected { { 25, "LeftButtonDown" }, { 40, "LeftButtonUp" },
        { 70, "RightButtonDown" }, { 85, "RightButtonUp" }, { 115, "MiddleButtonDown" }, { 130, "MiddleButtonUp" },
        { 160, "KeyDown" }, { 175, "KeyUp" }, { 190, "Joystick Activity" } };
    ASSERT_EQ(chart.bars.size(), expected.size());
    std::vector<RowLabel> labels;
    for (size_t i = 0; i < expected.size(); ++i) {
        const ChartBar& bar = chart.bars[i];
        EXPECT_EQ(bar.kind, BarKind::Placeholder);
        EXPECT_EQ(std::tie(bar.row, bar.label), std::tie(expected[i].first, expected[i].second));
        EXPECT_EQ(bar.start, 0);
        EXPECT_EQ(bar.end, 1);
        EXPECT_EQ(bar.color, 0x00FFFFFFu);
        labels.push_back(RowLabel { expected[i].first, expected[i].second });
    }
    // Row 5 has no placeholder, so no label until a button is held.
    EXPECT_EQ(chart.rowLabels, labels);
    EXPECT_EQ(chart.horizontalMinimum, 0);
    EXPECT_EQ(chart.horizontalMaximum, 1);
    EXPECT_EQ(chart.verticalMinimum, 0);
}

TEST(ActivityChart, EveryKindHasItsRowAndJoysticksShareOne)
{
    struct Case {
        const char* kind;
        int row;
        const char* label;
    };
    const std::vector<Case> cases {
        { "LeftButtonDown", 25, "LeftButtonDown" },
        { "LeftButtonUp", 40, "LeftButtonUp" },
        { "RightButtonDown", 70, "RightButtonDown" },
        { "RightButtonUp", 85, "RightButtonUp" },
        { "MiddleButtonDown", 115, "MiddleButtonDown" },
        { "MiddleButtonUp", 130, "MiddleButtonUp" },
        { "KeyDown", 160, "KeyDown" },
        { "KeyUp", 175, "KeyUp" },
        { "JoyPrimaryDown", 190, "Joystick Activity" },
        { "JoyPrimaryUp", 190, "Joystick Activity" },
        { "JoySecondaryDown", 190, "Joystick Activity" },
        { "JoySecondaryUp", 190, "Joystick Activity" },
        { "JoyThirdDown", 190, "Joystick Activity" },
        { "JoyThirdUp", 190, "Joystick Activity" },
        { "JoyForthDown", 190, "Joystick Activity" },
        { "JoyForthUp", 190, "Joystick Activity" },
    };
    // Each kind alone at time 1234 yields one Event bar from 1234 to 1235. There are nine labels,
    // since the event's row already has one from its placeholder, and ten bars in all: the event
    // plus nine placeholders. All eight joystick kinds share row 190.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const ActivityChart chart = buildActivityChart(document({ { c.kind, "1234" } }));
        const std::vector<ChartBar> events = barsOf(chart, BarKind::Event);
        ASSERT_EQ(events.size(), 1u);
        const ChartBar& bar = events[0];
        EXPECT_EQ(bar.row, c.row);
        EXPECT_EQ(bar.label, c.label);
        EXPECT_EQ(bar.eventKind, c.kind);
        EXPECT_EQ(bar.eventNumber, 0);
        // One millisecond long.
        EXPECT_EQ(bar.start, 1234);
        EXPECT_EQ(bar.end, 1235);
        // $006FD1EA: red 234, green 209, blue 111.
        EXPECT_EQ(bar.color & 0xFF, 234u);
        EXPECT_EQ((bar.color >> 8) & 0xFF, 209u);
        EXPECT_EQ((bar.color >> 16) & 0xFF, 111u);
        // The event's row keeps the one label; no span for a single event.
        EXPECT_THAT(chart.rowLabels, testing::Contains(RowLabel { c.row, c.label }));
        EXPECT_EQ(chart.rowLabels.size(), 9u);
        EXPECT_EQ(chart.bars.size(), 10u);
        EXPECT_EQ(chart.horizontalMaximum, 1235);
    }
}

TEST(ActivityChart, PressesPairWithTheNextReleaseOfTheirButton)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> events;
        std::vector<Span> spans;
    };
    // A span ends at the first later release of the same button in document order. A release at
    // the same millisecond gives no span, nor does one earlier in the document. Two presses before
    // one release both end at that release.
    const std::vector<Case> cases {
        { "press and release", { { "LeftButtonDown", "100" }, { "LeftButtonUp", "250" } }, { { 100, 250, 0 } } },
        { "press without release", { { "LeftButtonDown", "100" }, { "KeyDown", "300" } }, {} },
        { "release at the same millisecond", { { "RightButtonDown", "100" }, { "RightButtonUp", "100" } }, {} },
        { "release before the press", { { "LeftButtonUp", "50" }, { "LeftButtonDown", "100" } }, {} },
        { "two presses before one release",
            { { "LeftButtonDown", "100" }, { "LeftButtonDown", "150" }, { "LeftButtonUp", "400" },
                { "LeftButtonUp", "900" } },
            { { 100, 400, 0 }, { 150, 400, 1 } } },
        { "another button's release does not count",
            { { "LeftButtonDown", "100" }, { "RightButtonUp", "200" }, { "MiddleButtonUp", "300" } }, {} },
        { "each button its own release",
            { { "MiddleButtonDown", "10" }, { "RightButtonDown", "20" }, { "RightButtonUp", "70" },
                { "MiddleButtonUp", "90" } },
            { { 10, 90, 0 }, { 20, 70, 1 } } },
        { "moves and out-of-area events in between",
            { { "LeftButtonDown", "100" }, { "MouseMove", "120" }, { "OOA", "130" }, { "LeftButtonUp", "180" } },
            { { 100, 180, 0 } } },
        { "keys and joysticks are never held",
            { { "KeyDown", "100" }, { "KeyUp", "200" }, { "JoyPrimaryDown", "300" }, { "JoyPrimaryUp", "400" } }, {} },
        { "times after the tick counter wrapped", { { "LeftButtonDown", "-300" }, { "LeftButtonUp", "-100" } },
            { { -300, -100, 0 } } },
    };
    // A span also puts the row 5 label at the front of the labels, and only a span does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ActivityChart chart = buildActivityChart(document(c.events));
        EXPECT_TRUE(chart.error.empty()) << chart.error;
        EXPECT_EQ(spansOf(chart), c.spans);
        const bool labelled
            = !chart.rowLabels.empty() && chart.rowLabels.front() == RowLabel { 5, "Sum Mouse Activity" };
        EXPECT_EQ(labelled, !c.spans.empty());
    }
}

TEST(ActivityChart, HorizontalMaximumIsTheLatestBarEnd)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> events;
        int64_t maximum;
    };
    // The axis maximum is the largest bar end, one past the latest event time, because event bars
    // last 1 ms.
    const std::vector<Case> cases {
        { "last event", { { "KeyDown", "100" }, { "KeyUp", "700" } }, 701 },
        // Late in the document but early in time: the axis follows time.
        { "latest in time", { { "KeyDown", "100" }, { "LeftButtonUp", "9000" }, { "KeyUp", "700" } }, 9001 },
        // A long hold of a late press reaches past every later press.
        { "long span",
            { { "LeftButtonDown", "500" }, { "KeyDown", "600" }, { "KeyUp", "610" }, { "LeftButtonUp", "20000" } },
            20001 },
        // Left out elements do not stretch the axis.
        { "moves left out", { { "KeyDown", "100" }, { "MouseMove", "99999" } }, 101 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(buildActivityChart(document(c.events)).horizontalMaximum, c.maximum);
    }
}

TEST(ActivityChart, BarsComeInDocumentOrderFollowedByThePlaceholders)
{
    const ActivityChart chart = buildActivityChart(
        document({ { "LeftButtonDown", "10" }, { "MouseMove", "15" }, { "LeftButtonUp", "30" }, { "KeyDown", "40" } }));
    std::vector<std::tuple<BarKind, int, int64_t, int64_t>> order;
    for (const ChartBar& bar : chart.bars)
        order.emplace_back(bar.kind, bar.row, bar.start, bar.eventNumber);
    ASSERT_EQ(order.size(), 4u + 9u);
    // Each span follows right after its press's Event bar. MouseMove at index 1 makes no bar but
    // still counts, so the release carries event number 2.
    EXPECT_EQ(order[0], std::make_tuple(BarKind::Event, 25, 10, 0));
    EXPECT_EQ(order[1], std::make_tuple(BarKind::Span, 5, 10, 0));
    EXPECT_EQ(order[2], std::make_tuple(BarKind::Event, 40, 30, 2));
    EXPECT_EQ(order[3], std::make_tuple(BarKind::Event, 160, 40, 3));
    // Placeholders come last in row order, 25 first and 190 at the end.
    EXPECT_EQ(std::get<0>(order[4]), BarKind::Placeholder);
    EXPECT_EQ(std::get<1>(order[4]), 25);
    EXPECT_EQ(std::get<1>(order[12]), 190);
}

TEST(ActivityChart, ElementsWithoutARowOrATimeAreLeftOut)
{
    std::vector<std::string> lines { kHeader,
        // No kind: neither drawn nor checked.
        "<task id=\"task0\" time=\"oops\" x=\"1\" />",
        // No time on a kind that is not a press: no bar, no error.
        "<task id=\"task1\" event=\"KeyDown\" key=\"65\" />", "<task id=\"task2\" event=\"KeyUp\" time=\"\" />",
        "<!-- a comment -->", "<task id=\"task3\" time=\"50\" event=\"OOA\" />", "<other event=\"KeyUp\" time=\"60\"/>",
        "</simulation>" };
    // The <other> element is still drawn, so elements are picked by their event and time, not by
    // tag name; having no id, its bar carries event number -1.
    const ActivityChart chart = buildActivityChart(lines);
    EXPECT_TRUE(chart.error.empty()) << chart.error;
    const std::vector<ChartBar> events = barsOf(chart, BarKind::Event);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].row, 175);
    EXPECT_EQ(events[0].start, 60);
    EXPECT_EQ(events[0].eventNumber, -1);
}

TEST(ActivityChart, BadDocumentGivesAnEmptyChartAndNamesTheEvent)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<const char*> message;
    };
    // A fraction, a leading space or a value past 64 bits is refused as a time. A press with no
    // time is an error, although a key with none is only skipped.
    const std::vector<Case> cases {
        { "key with a word for a time", document({ { "KeyDown", "100" }, { "KeyUp", "12a" } }),
            { "event \"task1\" (KeyUp)", "\"12a\"", "not a whole number" } },
        { "press with a fraction", document({ { "LeftButtonDown", "1.5" } }),
            { "event \"task0\" (LeftButtonDown)", "\"1.5\"" } },
        { "press without a time", { kHeader, "<task id=\"task4\" event=\"RightButtonDown\" />", "</simulation>" },
            { "event \"task4\" (RightButtonDown) has no time" } },
        // The release is read for the press's span.
        { "release with a bad time", document({ { "MiddleButtonDown", "100" }, { "MiddleButtonUp", " 200" } }),
            { "event \"task1\" (MiddleButtonUp)", "\" 200\"" } },
        { "no id: named by position", { kHeader, "<task event=\"KeyUp\" time=\"x\" />", "</simulation>" },
            { "the element at position 1 (KeyUp)" } },
        { "time beyond 64 bits", document({ { "KeyDown", "99999999999999999999" } }), { "99999999999999999999" } },
        { "not well-formed", { kHeader, "<task id=\"task0\" time=\"1\" event=\"KeyDown\"", "</simulation>" },
            { "not well-formed XML" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActivityChart chart;
        // Failures never throw. The chart comes back with no bars, no labels and axis maximum 0.
        // Its error names the element by id and kind, or by position when it has no id, and quotes
        // the bad time.
        ASSERT_NO_THROW(chart = buildActivityChart(c.lines));
        EXPECT_TRUE(chart.bars.empty());
        EXPECT_TRUE(chart.rowLabels.empty());
        EXPECT_EQ(chart.horizontalMaximum, 0);
        EXPECT_THAT(chart.error, HasSubstr("The activity chart cannot be drawn"));
        for (const char* part : c.message)
            EXPECT_THAT(chart.error, HasSubstr(part));
    }
}

TEST(ActivityChart, DocumentWithoutItsClosingLineOrWithoutLinesAtAll)
{
    // A recording cut off before its stop.
    const ActivityChart cut = buildActivityChart({ kHeader, task(0, "KeyDown", "5") });
    EXPECT_TRUE(cut.error.empty()) << cut.error;
    // Without the closing line the document still parses and yields the KeyDown bar.
    EXPECT_EQ(barsOf(cut, BarKind::Event).size(), 1u);

    // A new capture before its recording: nothing to draw, nothing to say.
    const ActivityChart none = buildActivityChart({});
    EXPECT_TRUE(none.error.empty());
    EXPECT_TRUE(none.bars.empty());
}

TEST(FindNextEvent, TimeOfTheFirstMatchingChildAfterTheIndex)
{
    pugi::xml_document doc;
    // Index 2 differs from LeftButtonUp only in case; index 5 has an unreadable time, reached only
    // by a search for its own kind.
    ASSERT_TRUE(doc.load_string("<simulation><task event=\"LeftButtonUp\" time=\"5\"/>"
                                "<task event=\"LeftButtonDown\" time=\"10\"/><task event=\"leftbuttonup\" time=\"20\"/>"
                                "<task event=\"LeftButtonUp\" time=\"35\"/><task event=\"LeftButtonUp\" time=\"50\"/>"
                                "<task event=\"RightButtonUp\" time=\"bad\"/></simulation>"));
    const pugi::xml_node root = doc.document_element();
    struct Case {
        const char* kind;
        int cc;
        int64_t time;
        int64_t result;
    };
    // The result is the found child's time minus the given time, or 0 when none follows. After
    // index 1, the next exact LeftButtonUp is index 3 at 35, so 35 - 10 = 25. A cc of -1 starts at
    // the first child, giving 5 - 0 = 5.
    const std::vector<Case> cases {
        { "LeftButtonUp", 1, 10, 25 }, // exact match only, after index 1
        { "LeftButtonUp", 3, 35, 15 }, // the child at cc itself does not count
        { "LeftButtonUp", 4, 50, 0 }, // none after the last
        { "LeftButtonUp", -1, 0, 5 },
        { "MiddleButtonUp", 0, 10, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNextEvent(root, c.kind, c.cc, c.time), c.result) << c.kind << " after " << c.cc;
    // A matching child whose time is not a number throws Error instead of returning 0.
    EXPECT_THROW(FindNextEvent(root, "RightButtonUp", 0, 0), Error);
}

TEST(ActivityChart, HoverTextNamesTheEvent)
{
    const ActivityChart chart = buildActivityChart(
        document({ { "LeftButtonDown", "100" }, { "JoyThirdUp", "200" }, { "LeftButtonUp", "340" } }));
    std::vector<std::string> texts;
    for (const ChartBar& bar : chart.bars)
        texts.push_back(barDescription(bar));
    ASSERT_EQ(texts.size(), 4u + 9u);
    // Event bars give number, kind and time. Span bars add the hold length, 340 - 100 = 240, with
    // both ends. Placeholders give empty text.
    EXPECT_EQ(texts[0], "Event 0: LeftButtonDown at 100 ms");
    EXPECT_EQ(texts[1], "Event 0: LeftButtonDown held 240 ms (100 to 340 ms)");
    // The joystick row's label is shared; the text keeps the event's own kind.
    EXPECT_EQ(texts[2], "Event 1: JoyThirdUp at 200 ms");
    EXPECT_EQ(texts[3], "Event 2: LeftButtonUp at 340 ms");
    EXPECT_EQ(texts[4], "");

    // With event number -1 the "Event N:" prefix is dropped and the text starts at the kind.
    ChartBar unnumbered = chart.bars[0];
    unnumbered.eventNumber = -1;
    EXPECT_EQ(barDescription(unnumbered), "LeftButtonDown at 100 ms");
}

} // namespace
} // namespace gestalo::core
