#pragma once

// Pictures for the snapshot tests: smooth gradients with fine detail, closer
// to a screen or photo than a flat fill, which JPEG would hide mistakes in.

#include "platform/screen_grabber.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace gestalo::testing_support {

inline uint8_t syntheticChannel(int x, int y, int channel)
{
    const double wave = 40.0 * std::sin((x + 7 * channel) * 0.05) * std::cos((y - 5 * channel) * 0.04);
    const double ramp = channel == 0 ? x * 0.1 : channel == 1 ? y * 0.15 : (x + y) * 0.07;
    const double v = 128.0 + wave + std::fmod(ramp, 60.0) - 30.0 + ((x * 13 + y * 7 + channel) % 17) - 8;
    return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
}

// A frame of width x height whose rows are padBytes longer than needed, so
// that code ignoring strideBytes shows. onRelease runs when the last copy of
// the pixels goes.
inline platform::Frame syntheticFrame(
    int width, int height, int padBytes = 0, std::function<void()> onRelease = nullptr)
{
    platform::Frame frame;
    frame.width = width;
    frame.height = height;
    frame.strideBytes = width * 4 + padBytes;
    const size_t bytes = static_cast<size_t>(frame.strideBytes) * height;
    uint8_t* data = new uint8_t[bytes];
    for (int y = 0; y < height; ++y) {
        uint8_t* row = data + static_cast<size_t>(y) * frame.strideBytes;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c)
                row[x * 4 + c] = syntheticChannel(x, y, c);
            row[x * 4 + 3] = 0;
        }
        for (int p = 0; p < padBytes; ++p)
            row[width * 4 + p] = 0xEE; // garbage a stride bug would pick up
    }
    frame.pixels = std::shared_ptr<const uint8_t>(data, [onRelease](const uint8_t* p) {
        delete[] p;
        if (onRelease)
            onRelease();
    });
    return frame;
}

// Mean absolute difference over the B, G, R channels; -1 when sizes differ.
inline double meanAbsDifference(const platform::Frame& a, const platform::Frame& b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a.row(y)[x * 4 + c]) - int(b.row(y)[x * 4 + c]));
    return sum / (3.0 * a.width * a.height);
}

// Writes a frame as a binary PPM so a failed comparison can be looked at.
inline std::string savePpm(const platform::Frame& frame, const std::string& path)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", frame.width, frame.height);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const uint8_t* p = frame.row(y) + x * 4;
                const uint8_t rgb[3] = { p[2], p[1], p[0] };
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
    }
    return path;
}

} // namespace gestalo::testing_support
