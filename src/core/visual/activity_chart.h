#pragma once

// The activity chart of a capture: horizontal bars over the recording time,
// one row per kind of input, built from the task lines of the simulation
// document. The charts only draw what buildActivityChart returns.

#include <pugixml.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gestalo::core {

// A row of the chart: its vertical position and the label its bars carry.
struct ChartRow {
    int row;
    std::string_view label;
};

// The row table, "Sum Mouse Activity" (row 5) first, then rows 25 to 190.
std::span<const ChartRow> chartRows();

inline constexpr std::string_view kSpanLabel = "Sum Mouse Activity";
inline constexpr int kSpanRow = 5;
inline constexpr std::string_view kJoystickLabel = "Joystick Activity";
// Event and span bars: "$006FD1EA" (0x00BBGGRR), red 234, green 209, blue 111.
inline constexpr std::string_view kBarColorText = "$006FD1EA";
inline constexpr uint32_t kPlaceholderColor = 0x00FFFFFF;

inline constexpr std::string_view kChartTitle = "User Activity";
inline constexpr std::string_view kVerticalAxisTitle = "User Action Events";
inline constexpr std::string_view kHorizontalAxisTitle = "{Event Time - Start Time} in milliseconds";

enum class BarKind {
    Event, // one millisecond at the event's time
    Span, // a mouse button held from press to release
    Placeholder, // white, at 0..1, so that every row shows its label
};

struct ChartBar {
    int64_t start = 0; // ms
    int64_t end = 0; // ms
    int row = 0;
    std::string label;
    uint32_t color = 0; // 0x00BBGGRR
    BarKind kind = BarKind::Event;
    // The event behind the bar: n of the task line's id "task" + n (-1 when
    // it has none) and its kind ("JoyThirdUp" where the label is the row's).
    int64_t eventNumber = -1;
    std::string eventKind;
};

struct RowLabel {
    int row;
    std::string label;
    bool operator==(const RowLabel&) const = default;
};

struct ActivityChart {
    // In the order they were added: event and span bars in document order,
    // then the nine placeholders in row-table order.
    std::vector<ChartBar> bars;
    // The label of each row that holds a bar, by ascending row.
    std::vector<RowLabel> rowLabels;
    int64_t horizontalMinimum = 0;
    // The latest end of any bar.
    int64_t horizontalMaximum = 0;
    int verticalMinimum = 0;
    // Half a row gap above the top row, so its bars are not cut.
    int verticalMaximum = 200;
    // Why the chart is empty; empty when it was built (or there was no document).
    std::string error;
};

// Builds the chart from the simulation document, given as its lines (a
// missing "</simulation>" is supplied, as storage does) or as one text.
// Never throws: a bad document gives an empty chart and a message that
// names the event at fault. An empty document gives an empty chart, no message.
ActivityChart buildActivityChart(const std::vector<std::string>& simulationLines);
ActivityChart buildActivityChartFromText(std::string_view documentText);

// The time of the first child of root after index cc whose event attribute
// is exactly E, minus ETime; 0 when there is none. Throws Error when that
// child's time is not a whole number.
int64_t FindNextEvent(const pugi::xml_node& root, std::string_view E, int cc, int64_t ETime);

// What hovering a bar shows; empty for placeholders.
std::string barDescription(const ChartBar& bar);

} // namespace gestalo::core
