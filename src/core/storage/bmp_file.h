#pragma once

// The project's preview picture as a Windows bitmap: BITMAPFILEHEADER and
// BITMAPINFOHEADER, 24 bits a pixel, rows bottom-up, each padded to 4 bytes.

#include "platform/screen_grabber.h"

#include <cstdint>
#include <span>
#include <vector>

namespace gestalo::core {

// An empty frame gives a valid header-only bitmap of 0 x 0 pixels, which
// decodeBmp reads back as an empty frame.
std::vector<uint8_t> encodeBmp(const platform::Frame& frame);

// Reads uncompressed 24- and 32-bit bitmaps, bottom-up or top-down, into a
// BGRX frame. A file of no bytes or of 0 x 0 pixels is an empty frame.
// Throws Error for anything else or for data shorter than its header says.
platform::Frame decodeBmp(std::span<const uint8_t> bytes);

} // namespace gestalo::core
