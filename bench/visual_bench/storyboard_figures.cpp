// The storyboard on a capture of 1920x1080 screenshots, offscreen:
//   jpeg_decode_1080p_ms_median        full-size decode of one screenshot
//   storyboard_step_ms_median          "Next" until the slide is decoded and
//                                      painted, steps back to back
//   storyboard_step_target_ms          2 x the decode time of this run
//   storyboard_step_paced_ms_median    "Next" a tenth of a second after the
//                                      last step, as an operator steps

#include "figures.h"

#include "common/desktop_picture.h"

#include "core/base/tree_node.h"
#include "core/capture/capture.h"
#include "core/capture/jpeg_codec.h"
#include "core/capture/snapshot_list.h"
#include "ui/fake_app_context.h"
#include "ui/visual/storyboard_window.h"
#include "ui/visual/zoom_view.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace gestalo;

constexpr int kSlides = 40;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double elapsedMs(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// Steps through every slide; pauseMs between steps.
std::vector<double> stepTimes(ui::StoryboardWindow& window, int pauseMs)
{
    std::vector<double> times;
    window.showFirstSlide();
    window.slideView().repaint();
    for (int i = 1; i < window.slideCount(); ++i) {
        if (pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        QElapsedTimer timer;
        timer.start();
        window.showNextSlide();
        window.slideView().repaint();
        times.push_back(elapsedMs(timer));
    }
    return times;
}

} // namespace

void printStoryboardFigures()
{
    test::FakeAppContext app;
    core::CaptureSession& session = *app.firstSession;
    core::Capture& capture = session.capture();
    capture.setSimulationLines({ "<simulation id=\"1\" name=\"Bench\" x=\"0\" y=\"0\" w=\"1920\" h=\"1080\" "
                                 "description=\"\" resw=\"1920\" resh=\"1080\">",
        "</simulation>" });
    std::vector<std::vector<uint8_t>> jpegs;
    for (int i = 0; i < kSlides; ++i) {
        jpegs.push_back(core::encodeJpeg(bench::desktopPicture(i), 80));
        core::TSnap snap;
        snap.SnapShoot = core::SnapImage::fromJpeg(jpegs.back());
        snap.FileName = std::to_string(i) + ".jpg";
        snap.Color = 255;
        app.snaps.append(std::move(snap));
        core::TreeNode& event = capture.eventTree().addChild("event");
        event.addChild("before=\"" + std::to_string(i) + ".jpg\"");
        for (const char* corner : { "x1=\"300\"", "y1=\"200\"", "x2=\"420\"", "y2=\"260\"" })
            event.addChild(corner);
    }

    std::vector<double> decodes;
    for (const auto& jpeg : jpegs) {
        QElapsedTimer timer;
        timer.start();
        const platform::Frame frame = core::decodeJpeg(jpeg);
        decodes.push_back(elapsedMs(timer));
    }

    ui::StoryboardWindow window(app.context);
    window.start(session);
    window.show();
    QApplication::processEvents();
    const double backToBack = median(stepTimes(window, 0));
    const double paced = median(stepTimes(window, 100));
    const double decode = median(decodes);
    window.hide();

    std::printf("jpeg_decode_1080p_ms_median: %.2f\n", decode);
    std::printf("storyboard_step_ms_median: %.2f\n", backToBack);
    std::printf("storyboard_step_target_ms: %.2f\n", 2 * decode);
    std::printf("storyboard_step_paced_ms_median: %.2f\n", paced);
    std::fflush(stdout);
}
