// The event tree of a capture window with 10,000 events, offscreen:
//   event_tree_append_10000_ms   10,000 events appended one by one while the
//                                Edit page is shown, then painted
//   event_tree_rebuild_10000_ms  the view rebuilt from the whole tree and painted
//   event_tree_step_10000_ms     Next pressed 10,000 times, from the first
//                                event to the last, then painted

#include "figures.h"

#include "core/capture/capture.h"
#include "core/capture/event_records.h"
#include "ui/editor/capture_window.h"
#include "ui/editor/event_tree_pane.h"
#include "ui/editor/event_tree_view.h"
#include "ui/fake_app_context.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <cstdio>
#include <string>

namespace {

using namespace gestalo;

constexpr int kEvents = 10000;

double elapsedMs(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

} // namespace

void printEventTreeFigures()
{
    test::FakeAppContext fake;
    auto* window = new ui::CaptureWindow(fake.context);
    window->showEditPage();
    window->show();
    QApplication::processEvents();
    QWidget* view = window->eventTreePane().view();

    QElapsedTimer timer;
    timer.start();
    for (int n = 1; n <= kEvents; ++n) {
        const std::string number = std::to_string(n);
        core::AddEventsNode(window->capture(),
            { .id = number,
                .time = std::to_string(n * 40),
                .type = n % 2 ? "LeftButtonDown" : "LeftButtonUp",
                .description = "step " + number,
                .x = std::to_string(100 + n),
                .y = std::to_string(200 + n),
                .key = "" });
    }
    view->repaint();
    std::printf("event_tree_append_10000_ms: %.1f\n", elapsedMs(timer));

    timer.restart();
    window->capture().notifyEventTreeReset();
    view->repaint();
    std::printf("event_tree_rebuild_10000_ms: %.1f\n", elapsedMs(timer));

    timer.restart();
    for (int i = 0; i < kEvents; ++i)
        window->eventTreePane().stepNext();
    view->repaint();
    std::printf("event_tree_step_10000_ms: %.1f\n", elapsedMs(timer));
    if (window->eventTreePane().numberingLabel()->text() != "10000 / 10000")
        std::fprintf(stderr, "stepping ended at %s, not at the last event\n",
            window->eventTreePane().numberingLabel()->text().toLocal8Bit().constData());
    std::fflush(stdout);
    delete window;
}
