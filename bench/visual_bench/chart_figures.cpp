// chart_build_10000_events_ms: the activity chart of a recording of 10,000
// events, from the simulation document's lines to the chart view shown and
// painted once, offscreen; the median of several runs.
// chart_build_10000_events_target_ms: what it must stay below.
// chart_zoom_reset_10000_events_ms: back from a deep zoom (12 steps of 2x)
// to the whole chart, painted; the median of several runs.

#include "figures.h"

#include "core/visual/activity_chart.h"
#include "ui/visual/activity_chart_view.h"

#include <QApplication>
#include <QChart>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEvents = 10000;
constexpr int kRuns = 7;
constexpr double kTargetMs = 150;

// Clicks, keys, moves and a few joystick presses, about 80 ms apart, as a
// recording of a quarter of an hour would hold them.
std::vector<std::string> recordingLines()
{
    static const char* const kinds[] = { "LeftButtonDown", "LeftButtonUp", "MouseMove", "KeyDown", "KeyUp",
        "RightButtonDown", "RightButtonUp", "MouseMove", "JoyPrimaryDown", "JoyPrimaryUp" };
    std::vector<std::string> lines { "<simulation id=\"1\" name=\"bench\"  x=\"0\" y=\"0\" w=\"800\" h=\"600\" "
                                     "description=\"\" resw=\"1920\" resh=\"1080\">" };
    for (int n = 0; n < kEvents; ++n)
        lines.push_back("<task id=\"task" + std::to_string(n) + "\" time=\"" + std::to_string(n * 80 + n % 7)
            + "\" event=\"" + kinds[n % 10] + "\" x=\"" + std::to_string(n % 800) + "\" y=\"" + std::to_string(n % 600)
            + "\" before=\"\" after=\"\" />");
    lines.emplace_back("</simulation>");
    return lines;
}

} // namespace

void printChartFigures()
{
    const std::vector<std::string> lines = recordingLines();
    gestalo::ui::ActivityChartView view(gestalo::ui::ActivityChartView::Zooming::Off);
    view.resize(1600, 221);
    view.show();
    QApplication::processEvents();

    std::vector<double> runs;
    size_t bars = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto chart = std::make_shared<gestalo::core::ActivityChart>(gestalo::core::buildActivityChart(lines));
        view.showActivity(chart);
        // Painted once, as the window would on its next repaint.
        const QPixmap painted = view.grab();
        runs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        bars = chart->bars.size();
        (void)painted;
    }
    std::vector<double> resets;
    for (int run = 0; run < kRuns; ++run) {
        for (int step = 0; step < 12; ++step)
            view.chart()->zoomIn();
        (void)view.grab();
        QElapsedTimer timer;
        timer.start();
        view.resetZoom();
        (void)view.grab();
        resets.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(resets.begin(), resets.end());
    std::sort(runs.begin(), runs.end());
    std::printf("chart_build_10000_events_bars: %zu\n", bars);
    std::printf("chart_build_10000_events_ms: %.1f\n", runs[runs.size() / 2]);
    std::printf("chart_build_10000_events_target_ms: %.0f\n", kTargetMs);
    std::printf("chart_zoom_reset_10000_events_ms: %.1f\n", resets[resets.size() / 2]);
}
