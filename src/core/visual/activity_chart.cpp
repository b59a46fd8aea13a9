/*
 * Turns the simulation document into chart bars. The lines are joined into one text, with the
 * closing line supplied when missing, and pugixml parses that text. addBars then walks the root's
 * children twice. A backward pass pairs each mouse-button press with its next release. A forward
 * pass emits a 1 ms bar per event, a span bar in row 5 for each held button, and one white
 * placeholder for each other row. finish then derives the row labels and the horizontal end. Any
 * bad time clears the bars and leaves only a message.
 */
#include "core/visual/activity_chart.h"

#include "core/base/error.h"
#include "core/capture/event_records.h"
#include "core/storage/color_text.h"

#include <array>
#include <charconv>
#include <map>
#include <optional>

namespace gestalo::core {

namespace {

// Rows within a pair are 15 apart, and pairs are 30 apart: 25/40, 70/85, 115/130, 160/175, then
// 190.
constexpr std::array<ChartRow, 10> kRows { {
    { kSpanRow, kSpanLabel },
    { 25, "LeftButtonDown" },
    { 40, "LeftButtonUp" },
    { 70, "RightButtonDown" },
    { 85, "RightButtonUp" },
    { 115, "MiddleButtonDown" },
    { 130, "MiddleButtonUp" },
    { 160, "KeyDown" },
    { 175, "KeyUp" },
    { 190, kJoystickLabel },
} };

// How a kind of the simulation document is drawn. Presses pair with the next
// release of their button (EventDuration).
struct KindRow {
    // The exact value of the element's event attribute.
    std::string_view kind;
    int row;
    std::string_view release; // empty for everything but presses
    std::string_view label; // empty: the kind itself
};

// Only the three mouse-button presses name a release, so keys and joysticks never get a span bar.
// All eight joystick kinds share row 190 and its label.
constexpr std::array<KindRow, 16> kKindRows { {
    { "LeftButtonDown", 25, "LeftButtonUp", {} },
    { "LeftButtonUp", 40, {}, {} },
    { "RightButtonDown", 70, "RightButtonUp", {} },
    { "RightButtonUp", 85, {}, {} },
    { "MiddleButtonDown", 115, "MiddleButtonUp", {} },
    { "MiddleButtonUp", 130, {}, {} },
    { "KeyDown", 160, {}, {} },
    { "KeyUp", 175, {}, {} },
    { "JoyPrimaryDown", 190, {}, kJoystickLabel },
    { "JoyPrimaryUp", 190, {}, kJoystickLabel },
    { "JoySecondaryDown", 190, {}, kJoystickLabel },
    { "JoySecondaryUp", 190, {}, kJoystickLabel },
    { "JoyThirdDown", 190, {}, kJoystickLabel },
    { "JoyThirdUp", 190, {}, kJoystickLabel },
    { "JoyForthDown", 190, {}, kJoystickLabel },
    { "JoyForthUp", 190, {}, kJoystickLabel },
} };

const KindRow* findKindRow(std::string_view kind)
{
    for (const KindRow& k : kKindRows)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// A whole number of milliseconds: an optional "-" (times go negative when
// the tick counter wraps) and decimal digits, nothing else.
std::optional<int64_t> parseTime(std::string_view text)
{
    int64_t value = 0;
    // from_chars accepts a leading '-' but not '+' or spaces. "12a" stops at 'a', so end is short
    // and the text is refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int64_t eventNumberOf(const pugi::xml_node& node)
{
    const std::string_view id = node.attribute("id").value();
    // "task17" gives 17. "task", "task1x" and "job3" give -1.
    if (!id.starts_with("task"))
        return -1;
    return parseTime(id.substr(4)).value_or(-1);
}

std::string describe(const pugi::xml_node& node, int index)
{
    const pugi::xml_attribute id = node.attribute("id");
    // For example: event "task3" (LeftButtonDown). With no id it reads: the element at position 4
    // (KeyUp), counting from 1.
    std::string text
        = id ? "event \"" + std::string(id.value()) + "\"" : "the element at position " + decimal(index + 1);
    return text + " (" + node.attribute("event").value() + ")";
}

// The node's time, which must be there and be a whole number.
int64_t requiredTime(const pugi::xml_node& node, int index)
{
    const pugi::xml_attribute time = node.attribute("time");
    if (!time)
        throw Error("The activity chart cannot be drawn: " + describe(node, index) + " has no time.");
    const std::optional<int64_t> value = parseTime(time.value());
    if (!value)
        throw Error("The activity chart cannot be drawn: " + describe(node, index) + " has the time \"" + time.value()
            + "\", which is not a whole number of milliseconds.");
    return *value;
}

uint32_t barColor()
{
    // Parsed once on first use. Text that fails to parse gives black (0).
    static const uint32_t color = parseColorText(kBarColorText).value_or(0);
    return color;
}

void finish(ActivityChart& chart)
{
    // The map sorts by row and keeps the first label seen for each row. Every bar in a row carries
    // the same label, so the row labels come out ascending.
    std::map<int, std::string> labels;
    for (const ChartBar& bar : chart.bars) {
        labels.emplace(bar.row, bar.label);
        // Placeholders end at 1, so after a successful build the maximum is at least 1.
        chart.horizontalMaximum = std::max(chart.horizontalMaximum, bar.end);
    }
    for (auto& [row, label] : labels)
        chart.rowLabels.push_back(RowLabel { row, std::move(label) });
}

// The children of root with, for every press, the index of its release
// found by one backward pass: the same answer as FindNextEvent without a
// scan per press, which a recording of many unreleased presses would need.
void addBars(const pugi::xml_node& root, ActivityChart& chart)
{
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child : root.children())
        children.push_back(child);

    // Walking from the end, this holds for each kind the nearest index seen so far after c. The
    // views point into the parsed document, which outlives this function.
    std::map<std::string_view, int> nextOfKind;
    std::vector<int> releaseIndex(children.size(), -1);
    for (int c = static_cast<int>(children.size()) - 1; c >= 0; --c) {
        const pugi::xml_node& child = children[static_cast<size_t>(c)];
        if (const KindRow* k = findKindRow(child.attribute("event").value()); k && !k->release.empty()) {
            // The lookup comes before this child is recorded, so a press only finds releases that
            // come strictly after it.
            const auto found = nextOfKind.find(k->release);
            releaseIndex[static_cast<size_t>(c)] = found == nextOfKind.end() ? -1 : found->second;
        }
        if (child.type() == pugi::node_element && child.attribute("event"))
            nextOfKind[child.attribute("event").value()] = c;
    }

    const uint32_t color = barColor();
    for (int c = 0; c < static_cast<int>(children.size()); ++c) {
        const pugi::xml_node& child = children[static_cast<size_t>(c)];
        if (child.type() != pugi::node_element)
            continue;
        // Kinds without a row (MouseMove, OOA) and elements without a kind
        // are left out rather than drawn in the row of whatever came before.
        const KindRow* k = findKindRow(child.attribute("event").value());
        if (!k)
            continue;
        const std::string label(k->label.empty() ? k->kind : k->label);
        const int64_t number = eventNumberOf(child);

        int64_t duration = 0;
        std::optional<int64_t> time;
        if (!k->release.empty()) {
            // A press must have a valid time. When its release exists, the release's time must be
            // valid too, or the whole chart fails.
            time = requiredTime(child, c);
            const int release = releaseIndex[static_cast<size_t>(c)];
            if (release >= 0)
                duration = requiredTime(children[static_cast<size_t>(release)], release) - *time;
        } else if (const std::string_view text = child.attribute("time").value(); !text.empty()) {
            time = requiredTime(child, c);
        }
        if (time)
            chart.bars.push_back(
                ChartBar { *time, *time + 1, k->row, label, color, BarKind::Event, number, std::string(k->kind) });
        // A release at the same time or earlier gives no span bar, only the 1 ms event bar.
        if (time && duration > 0)
            chart.bars.push_back(ChartBar { *time, *time + duration, kSpanRow, std::string(kSpanLabel), color,
                BarKind::Span, number, std::string(k->kind) });
    }
    // subspan(1) skips the span row, leaving nine placeholders at 0..1 with no event number or
    // kind.
    for (const ChartRow& row : chartRows().subspan(1))
        chart.bars.push_back(
            ChartBar { 0, 1, row.row, std::string(row.label), kPlaceholderColor, BarKind::Placeholder, -1, {} });
}

} // namespace

std::span<const ChartRow> chartRows() { return kRows; }

int64_t FindNextEvent(const pugi::xml_node& root, std::string_view E, int cc, int64_t ETime)
{
    int index = 0;
    // index counts every child, text and comment nodes included, as the children vector in addBars
    // does. Only children strictly after cc qualify.
    for (pugi::xml_node child : root.children()) {
        if (index > cc && child.attribute("event").value() == E)
            return requiredTime(child, index) - ETime;
        ++index;
    }
    // Not found and a zero difference both give 0.
    return 0;
}

ActivityChart buildActivityChartFromText(std::string_view documentText)
{
    ActivityChart chart;
    // An empty or whitespace-only text gives an empty chart with no error.
    if (documentText.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return chart;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(documentText.data(), documentText.size());
    // A parse that succeeds but yields no root element, such as one holding only a comment, is
    // reported the same way.
    if (!parsed || !document.document_element()) {
        chart.error = "The activity chart cannot be drawn: the simulation document is not well-formed XML ("
            + std::string(parsed.description()) + " at offset " + decimal(parsed.offset) + ").";
        return chart;
    }
    try {
        addBars(document.document_element(), chart);
    } catch (const Error& error) {
        // Bars already added are dropped, and finish is not reached, so rowLabels stays empty too.
        chart.bars.clear();
        chart.error = error.what();
        return chart;
    }
    finish(chart);
    return chart;
}

ActivityChart buildActivityChart(const std::vector<std::string>& simulationLines)
{
    std::string text;
    size_t size = 0;
    for (const std::string& line : simulationLines)
        size += line.size() + 1;
    // An exact size for the joined lines plus a possible closing line, so the text is allocated
    // once.
    text.reserve(size + kSimulationClosingLine.size());
    for (const std::string& line : simulationLines) {
        text += line;
        text += '\n';
    }
    // A document whose recording was cut off lacks its last line.
    if (!simulationLines.empty() && simulationLines.back() != kSimulationClosingLine)
        text += kSimulationClosingLine;
    return buildActivityChartFromText(text);
}

std::string barDescription(const ChartBar& bar)
{
    if (bar.kind == BarKind::Placeholder)
        return {};
    // A span reads "Event 3: LeftButtonDown held 250 ms (1000 to 1250 ms)". An event reads "Event
    // 4: LeftButtonUp at 1250 ms". Joystick bars show their own kind rather than the row label.
    std::string text = bar.eventNumber >= 0 ? "Event " + decimal(bar.eventNumber) + ": " : std::string();
    text += bar.eventKind;
    if (bar.kind == BarKind::Span)
        return text + " held " + decimal(bar.end - bar.start) + " ms (" + decimal(bar.start) + " to " + decimal(bar.end)
            + " ms)";
    return text + " at " + decimal(bar.start) + " ms";
}

} // namespace gestalo::core
