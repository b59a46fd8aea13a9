#include "core/storage/bmp_file.h"

#include "core/base/error.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace gestalo::core {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kHeadersBytes = kFileHeaderBytes + kInfoHeaderBytes;
// Larger pictures than this are refused before allocating anything.
constexpr int64_t kMaxPixels = int64_t { 1 } << 28;

void put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

size_t paddedRowBytes(int64_t width, int bitsPerPixel)
{
    return static_cast<size_t>((width * bitsPerPixel + 31) / 32 * 4);
}

[[noreturn]] void fail(const std::string& why) { throw Error("Not a readable bitmap: " + why + "."); }

} // namespace

std::vector<uint8_t> encodeBmp(const platform::Frame& frame)
{
    const int width = frame.empty() ? 0 : frame.width;
    const int height = frame.empty() ? 0 : frame.height;
    const size_t rowBytes = paddedRowBytes(width, 24);
    const size_t imageBytes = rowBytes * static_cast<size_t>(height);
    std::vector<uint8_t> bmp(kHeadersBytes + imageBytes, 0);

    uint8_t* h = bmp.data();
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<uint32_t>(bmp.size()));
    put32(h + 10, kHeadersBytes);
    uint8_t* info = h + kFileHeaderBytes;
    put32(info + 0, kInfoHeaderBytes);
    put32(info + 4, static_cast<uint32_t>(width));
    put32(info + 8, static_cast<uint32_t>(height)); // positive: bottom-up
    put16(info + 12, 1);
    put16(info + 14, 24);
    put32(info + 20, static_cast<uint32_t>(imageBytes));

    for (int y = 0; y < height; ++y) {
        const uint8_t* src = frame.row(y);
        uint8_t* dst = bmp.data() + kHeadersBytes + rowBytes * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            dst[3 * x + 0] = src[4 * x + 0];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
        }
    }
    return bmp;
}

platform::Frame decodeBmp(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return {};
    if (bytes.size() < kHeadersBytes || bytes[0] != 'B' || bytes[1] != 'M')
        fail("no bitmap header");
    const uint32_t pixelOffset = get32(bytes.data() + 10);
    const uint8_t* info = bytes.data() + kFileHeaderBytes;
    const uint32_t infoBytes = get32(info);
    if (infoBytes < kInfoHeaderBytes)
        fail("unsupported header kind");
    const int64_t width = static_cast<int32_t>(get32(info + 4));
    const int64_t signedHeight = static_cast<int32_t>(get32(info + 8));
    const int bits = get16(info + 14);
    const uint32_t compression = get32(info + 16);
    if ((bits != 24 && bits != 32) || compression != 0)
        fail("only uncompressed 24- and 32-bit pictures are read");
    const bool topDown = signedHeight < 0;
    const int64_t height = topDown ? -signedHeight : signedHeight;
    if (width < 0 || height < 0)
        fail("negative width");
    if (width == 0 || height == 0)
        return {};
    if (width > 65535 || height > 65535 || width * height > kMaxPixels)
        fail("the picture is too large");
    const size_t rowBytes = paddedRowBytes(width, bits);
    if (pixelOffset > bytes.size() || (bytes.size() - pixelOffset) / rowBytes < static_cast<size_t>(height))
        fail("the pixel data is shorter than the header says");

    uint8_t* data = nullptr;
    platform::Frame frame = platform::Frame::allocate(static_cast<int>(width), static_cast<int>(height), &data);
    const int step = bits / 8;
    for (int64_t y = 0; y < height; ++y) {
        const int64_t fileRow = topDown ? y : height - 1 - y;
        const uint8_t* src = bytes.data() + pixelOffset + rowBytes * static_cast<size_t>(fileRow);
        uint8_t* dst = data + static_cast<size_t>(y) * static_cast<size_t>(frame.strideBytes);
        for (int64_t x = 0; x < width; ++x) {
            std::memcpy(dst + 4 * x, src + step * x, 3);
            dst[4 * x + 3] = 0;
        }
    }
    return frame;
}

} // namespace gestalo::core
