// The smart image search on full-size screenshots, without a display:
//   smart_search_pair_ms_median      one 1920x1080 pair differing only in its
//                                    last row, so the search reads every row
//   imagemagick_compare_mae_ms_median  `compare -metric MAE` on the same pair
//   smart_search_pair_speedup        the ratio of the two (target >= 100)
//   jpeg_decode_1080p_ms_median      one screenshot at CompressionQuality 80
//   jpeg_decode_1080p_cpu_ms_median  the processor time of one decode
//   smart_search_strip_3000_s        3000 JPEG screenshots, only the last one
//                                    changed, on every processor
//   smart_search_strip_3000_cpu_s    the processor time that took
//   smart_search_strip_target_s      0.7 x 3000 x the decode time
// With two picture files as arguments it measures that pair instead (the
// pair figures only).

#include "figures.h"

#include "core/capture/jpeg_codec.h"
#include "core/editor/smart_find.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace gestalo;
using Clock = std::chrono::steady_clock;
using platform::Frame;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(msSince(start));
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[runs / 2];
}

// Something like a desktop: a gradient, windows with title bars, lines of
// text-like marks, so that JPEG has real work to do.
Frame desktop(int width, int height, bool changedLastRow)
{
    uint8_t* data = nullptr;
    Frame frame = Frame::allocate(width, height, &data);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = data + static_cast<size_t>(y) * frame.strideBytes + x * 4;
            p[0] = static_cast<uint8_t>(120 + y * 100 / height);
            p[1] = static_cast<uint8_t>(60 + x * 60 / width);
            p[2] = 40;
            p[3] = 0xFF;
        }
    }
    const int windows[][4] = { { 100, 80, 900, 700 }, { 700, 300, 1800, 1000 }, { 1200, 60, 1880, 500 } };
    for (const auto& w : windows) {
        for (int y = w[1]; y < w[3]; ++y) {
            for (int x = w[0]; x < w[2]; ++x) {
                uint8_t* p = data + static_cast<size_t>(y) * frame.strideBytes + x * 4;
                const bool title = y < w[1] + 28;
                const bool text = !title && (y - w[1]) % 36 < 11 && (x - w[0]) < (w[2] - w[0]) * 3 / 5
                    && (x - w[0]) % 9 < 6 && ((x - w[0]) / 9 * 7 + (y - w[1]) / 18 * 3) % 5 != 0;
                const uint8_t grey = title ? 70 : text ? 30 : 240;
                p[0] = title ? 160 : grey;
                p[1] = title ? 90 : grey;
                p[2] = grey;
            }
        }
    }
    if (changedLastRow) {
        uint8_t* last = data + static_cast<size_t>(height - 1) * frame.strideBytes;
        for (int x = 0; x < width; ++x)
            last[x * 4] = static_cast<uint8_t>(last[x * 4] ^ 0xFF);
    }
    return frame;
}

Frame loadPicture(const char* path)
{
    QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    // RGB32 holds B, G, R, X in memory on this little-endian machine.
    image = image.convertToFormat(QImage::Format_RGB32);
    uint8_t* data = nullptr;
    Frame frame = Frame::allocate(image.width(), image.height(), &data);
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), image.width() * 4, data + static_cast<size_t>(y) * frame.strideBytes);
    return frame;
}

void savePng(const Frame& frame, const std::string& path)
{
    QImage(frame.pixels.get(), frame.width, frame.height, frame.strideBytes, QImage::Format_RGB32)
        .save(QString::fromStdString(path));
}

// SmartFind reads every row of a pair whose only difference is in its last
// row, whatever the threshold.
void pairFigures(const Frame& before, const Frame& after, const std::string& beforePath, const std::string& afterPath)
{
    const Frame candidates[] = { after };
    int found = 0;
    const double ours = medianMs(31, [&] { found = core::SmartFind(before, candidates, 0.6); });
    std::printf("smart_search_pair_ms_median: %.3f\n", ours);
    std::printf("smart_search_pair_mean_difference: %.4f\n", core::meanChannelDifference(before, after));
    std::fflush(stdout);

    const std::string command = "compare -metric MAE '" + beforePath + "' '" + afterPath + "' null: 2>/dev/null";
    if (std::system("command -v compare >/dev/null 2>&1") != 0) {
        std::printf("imagemagick_compare_mae_ms_median: unavailable\n");
        return;
    }
    const double theirs = medianMs(5, [&] { (void)std::system(command.c_str()); });
    std::printf("imagemagick_compare_mae_ms_median: %.1f\n", theirs);
    std::printf("smart_search_pair_speedup: %.0f\n", theirs / ours);
    (void)found;
}

} // namespace

void printSmartSearchFigures(int argc, char** argv)
{
    if (argc == 3) {
        pairFigures(loadPicture(argv[1]), loadPicture(argv[2]), argv[1], argv[2]);
        return;
    }

    const Frame before = desktop(1920, 1080, false);
    const Frame after = desktop(1920, 1080, true);
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("editor_bench." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string beforePath = (folder / "before.png").string();
    const std::string afterPath = (folder / "after.png").string();
    savePng(before, beforePath);
    savePng(after, afterPath);
    pairFigures(before, after, beforePath, afterPath);
    std::filesystem::remove_all(folder);
    const std::vector<uint8_t> sameJpeg = core::encodeJpeg(before, 80);
    // A whole window opened: a change JPEG keeps, unlike one flipped row.
    Frame changedFrame = desktop(1920, 1080, false);
    {
        auto* data = const_cast<uint8_t*>(changedFrame.pixels.get());
        for (int y = 200; y < 600; ++y)
            std::fill_n(data + static_cast<size_t>(y) * changedFrame.strideBytes + 200 * 4, 800 * 4, uint8_t { 10 });
    }
    const std::vector<uint8_t> changedJpeg = core::encodeJpeg(changedFrame, 80);
    const double decodeMs = medianMs(31, [&] { (void)core::decodeJpeg(sameJpeg); });
    std::printf("jpeg_decode_1080p_ms_median: %.3f\n", decodeMs);
    std::vector<double> decodeCpu;
    for (int i = 0; i < 31; ++i) {
        const std::clock_t cpuStart = std::clock();
        (void)core::decodeJpeg(sameJpeg);
        decodeCpu.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    }
    std::nth_element(decodeCpu.begin(), decodeCpu.begin() + 15, decodeCpu.end());
    std::printf("jpeg_decode_1080p_cpu_ms_median: %.3f\n", decodeCpu[15]);
    std::printf("jpeg_1080p_bytes: %zu\n", sameJpeg.size());
    std::fflush(stdout);

    constexpr size_t kStrip = 3000;
    core::SmartSearchJob job;
    job.before = [&] { return core::decodeJpeg(sameJpeg); };
    job.candidateCount = kStrip;
    job.candidate = [&](size_t place) { return core::decodeJpeg(place + 1 == kStrip ? changedJpeg : sameJpeg); };
    job.threshold = 0.6;
    const auto start = Clock::now();
    const std::clock_t cpuStart = std::clock();
    const core::SmartSearchResult result = core::runSmartSearch(job);
    const double stripSeconds = msSince(start) / 1000.0;
    std::printf("smart_search_strip_3000_s: %.2f\n", stripSeconds);
    // Processor time of all threads: with other programs busy on the same
    // processors the wall time says less than this.
    std::printf("smart_search_strip_3000_cpu_s: %.2f\n", static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    std::printf("smart_search_strip_target_s: %.2f\n", 0.7 * kStrip * decodeMs / 1000.0);
    std::printf("smart_search_strip_found_place: %d\n", result.place);
    std::printf("smart_search_threads: %u\n", std::max(1u, std::thread::hardware_concurrency()));
    std::fflush(stdout);
    if (result.place != static_cast<int>(kStrip) - 1)
        std::fprintf(stderr, "smart search found place %d, not the changed last one\n", result.place);
}
