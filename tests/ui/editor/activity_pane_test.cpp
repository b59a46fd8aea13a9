// The capture window's activity chart: when it is drawn, and what a click
// on one of its bars does.

#include "ui/editor/activity_pane.h"

#include "core/visual/activity_chart.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/editor_fixture.h"
#include "ui/editor/event_tree_pane.h"
#include "ui/visual/activity_chart_view.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace gestalo::ui::test {
namespace {

class ActivityPaneTest : public EditorTest {
protected:
    ActivityPaneTest()
    {
        window->resize(1000, 700);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // Records event n as the recorder does: its node and its task line.
    void record(const std::string& kind, int n, int time)
    {
        addEvent(window->capture(), kind, n);
        window->capture().appendSimulationLine("<task id=\"task" + std::to_string(n) + "\" time=\""
            + std::to_string(time) + "\" event=\"" + kind + "\" x=\"1\" y=\"2\" before=\"\" after=\"\" />");
    }

    ActivityChartView& chart() { return *window->activityPane().chart(); }
};

TEST_F(ActivityPaneTest, ChartIsDrawnWhenTheRecordingStopsAndItsBarsSelectEvents)
{
    window->capture().appendSimulationLine("<simulation id=\"1\" name=\"n\"  x=\"0\" y=\"0\" w=\"9\" h=\"9\">");
    record("KeyDown", 0, 500);
    record("LeftButtonDown", 1, 2000);
    record("LeftButtonUp", 2, 2600);
    // Not redrawn for every event while recording.
    EXPECT_EQ(chart().activity(), nullptr);

    window->capture().appendSimulationLine("</simulation>");
    const auto activity = chart().activity();
    ASSERT_NE(activity, nullptr);
    ASSERT_EQ(activity->bars.size(), 4u + 9u);
    EXPECT_EQ(activity->horizontalMaximum, 2601);

    // Bar 2 is the hold of event 1.
    ASSERT_EQ(activity->bars[2].kind, core::BarKind::Span);
    QSignalSpy imagesShown(window.data(), &CaptureWindow::imagesRequested);
    QTest::mouseClick(chart().viewport(), Qt::LeftButton, {}, chart().barRect(2).center().toPoint());
    EXPECT_EQ(window->selection().selected(), &window->capture().eventTree().child(1));
    EXPECT_EQ(imagesShown.size(), 1);
    EXPECT_EQ(window->eventTreePane().numberingLabel()->text(), "2 / 3");
    // A click selects; it does not take the operator away from the chart.
    EXPECT_FALSE(window->isEditPageShown());
}

} // namespace
} // namespace gestalo::ui::test
