#pragma once

#include "platform/screen_grabber.h"

#include <cstddef>
#include <cstdint>

namespace gestalo::bench {

// A 1920x1080 desktop-like picture: flat panels, a few edges and some
// text-like noise, so JPEG sizes and decode times resemble real screenshots.
// Each seed gives a different picture.
inline platform::Frame desktopPicture(int seed)
{
    uint8_t* data = nullptr;
    platform::Frame frame = platform::Frame::allocate(1920, 1080, &data);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            uint8_t* p = data + (static_cast<size_t>(y) * 1920 + x) * 4;
            const bool panel = ((x / 240 + y / 180 + seed) % 3) == 0;
            const bool text = (y % 24 < 12) && ((x * 7 + y * 13 + seed) % 11 < 4) && (x / 240) % 2;
            const uint8_t base = panel ? 230 : static_cast<uint8_t>(60 + (seed * 37) % 120);
            p[0] = text ? 20 : base;
            p[1] = text ? 20 : static_cast<uint8_t>(base - (x % 240) / 4);
            p[2] = text ? 20 : static_cast<uint8_t>(base - (y % 180) / 4);
        }
    return frame;
}

} // namespace gestalo::bench
