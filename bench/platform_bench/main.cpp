// Figures of the platform layer under a real X server:
//   grab_1920x1080_ms_median, jpeg_q80_1920x1080_ms_median, xrecord_latency_ms_p95.

#include "core/capture/jpeg_codec.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/x11/x11_input_source.h"
#include "platform/x11/x11_screen_grabber.h"
#include "xtest_injector.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "platform_bench needs an X server: DISPLAY=:N %s\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);

    auto grabber = gestalo::platform::createX11ScreenGrabber();
    if (!grabber) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }

    // Grab: warm up the segment pool first, then time grabs whose frames are
    // released at once (as they are after encoding).
    std::vector<double> grabMs;
    for (int i = 0; i < 20; ++i)
        grabber->grab(0, 0, 1920, 1080);
    for (int i = 0; i < 300; ++i) {
        const auto start = Clock::now();
        auto frame = grabber->grab(0, 0, 1920, 1080);
        grabMs.push_back(msSince(start));
    }
    std::printf("grab_1920x1080_ms_median: %.3f\n", percentile(grabMs, 0.5));

    // JPEG of a grabbed frame: paint something photo-like first so the figure
    // is not that of a flat screen.
    std::system(
        "xsetroot -solid '#336699' 2>/dev/null; "
        "command -v display >/dev/null && display -window root -resize 1920x1080! rose: 2>/dev/null; sleep 0.5");
    auto frame = grabber->grab(0, 0, 1920, 1080);
    std::vector<double> jpegMs;
    size_t jpegBytes = 0;
    for (int i = 0; i < 40; ++i) {
        const auto start = Clock::now();
        jpegBytes = gestalo::core::encodeJpeg(frame, 80).size();
        jpegMs.push_back(msSince(start));
    }
    std::printf("jpeg_q80_1920x1080_ms_median: %.3f\n", percentile(jpegMs, 0.5));
    std::printf("jpeg_q80_1920x1080_kb: %.0f\n", jpegBytes / 1024.0);

    // XRECORD latency: injection on another connection until the record
    // reaches the handler on this thread's event loop.
    gestalo::platform::QtEventLoop loop;
    auto source = gestalo::platform::createX11InputSource(loop);
    auto injector = XTestInjector::open();
    if (!injector) {
        std::fprintf(stderr, "XTest is not available\n");
        return 1;
    }
    bool arrived = false;
    int expectX = 0;
    if (!source->start([&](const gestalo::platform::HookRecord& record) {
            if (record.message == 512 && static_cast<int>(record.paramL) == expectX)
                arrived = true;
        })) {
        std::fprintf(stderr, "no global input: %s\n", source->lastError().c_str());
        return 1;
    }
    std::vector<double> latencyMs;
    for (int i = 0; i < 300; ++i) {
        expectX = 100 + (i % 500);
        arrived = false;
        const auto start = Clock::now();
        injector->movePointer(expectX, 200);
        while (!arrived && msSince(start) < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        latencyMs.push_back(msSince(start));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    source->stop();
    std::printf("xrecord_latency_ms_median: %.3f\n", percentile(latencyMs, 0.5));
    std::printf("xrecord_latency_ms_p95: %.3f\n", percentile(latencyMs, 0.95));
    return 0;
}
