#include "core/capture/jpeg_codec.h"

#include "core/base/error.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace gestalo::core {

namespace {

// Larger pictures than this are refused before allocating: a damaged header
// could otherwise ask for tens of gigabytes.
constexpr int64_t kMaxPixels = int64_t { 1 } << 28;

struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

struct BufferDeleter {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// Handles and the output buffer live as long as the thread: creating a
// compressor costs more than encoding a small picture.
struct ThreadCodec {
    Handle compressor;
    Handle decompressor;
    std::unique_ptr<unsigned char, BufferDeleter> buffer;
    unsigned long bufferBytes = 0;
};

ThreadCodec& threadCodec()
{
    thread_local ThreadCodec codec;
    return codec;
}

[[noreturn]] void fail(const std::string& what, tjhandle handle)
{
    const char* detail = tjGetErrorStr2(handle);
    std::string message = what + ": " + (detail && *detail ? detail : "unknown TurboJPEG error");
    // A handle that failed keeps tables read from the damaged data and would
    // refuse every later picture on this thread: the next call starts afresh.
    ThreadCodec& codec = threadCodec();
    if (handle && handle == codec.decompressor.get())
        codec.decompressor.reset();
    else if (handle && handle == codec.compressor.get())
        codec.compressor.reset();
    throw Error(message);
}

tjhandle compressor()
{
    ThreadCodec& codec = threadCodec();
    if (!codec.compressor) {
        codec.compressor.reset(tjInitCompress());
        if (!codec.compressor)
            fail("Cannot start the JPEG encoder", nullptr);
    }
    return codec.compressor.get();
}

tjhandle decompressor()
{
    ThreadCodec& codec = threadCodec();
    if (!codec.decompressor) {
        codec.decompressor.reset(tjInitDecompress());
        if (!codec.decompressor)
            fail("Cannot start the JPEG decoder", nullptr);
    }
    return codec.decompressor.get();
}

unsigned long checkedSize(std::span<const uint8_t> jpeg)
{
    if (jpeg.empty())
        throw Error("Cannot read JPEG data: it is empty");
    if (jpeg.size() > std::numeric_limits<unsigned long>::max())
        throw Error("Cannot read JPEG data: it is too large");
    return static_cast<unsigned long>(jpeg.size());
}

JpegHeader readHeader(tjhandle handle, std::span<const uint8_t> jpeg)
{
    JpegHeader header;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(
            handle, jpeg.data(), checkedSize(jpeg), &header.width, &header.height, &subsampling, &colorspace)
        != 0)
        fail("Cannot read JPEG header", handle);
    if (header.width <= 0 || header.height <= 0 || static_cast<int64_t>(header.width) * header.height > kMaxPixels)
        throw Error("Cannot read JPEG data: picture size " + std::to_string(header.width) + "x"
            + std::to_string(header.height) + " is out of range");
    return header;
}

platform::Frame decodeTo(tjhandle handle, std::span<const uint8_t> jpeg, JpegHeader size, int flags)
{
    platform::Frame frame;
    frame.width = size.width;
    frame.height = size.height;
    frame.strideBytes = size.width * 4;
    const size_t bytes = static_cast<size_t>(frame.strideBytes) * static_cast<size_t>(size.height);
    // Not zero-filled: the decoder writes every byte.
    std::shared_ptr<uint8_t> pixels(new uint8_t[bytes], std::default_delete<uint8_t[]>());
    if (tjDecompress2(handle, jpeg.data(), checkedSize(jpeg), pixels.get(), size.width, frame.strideBytes, size.height,
            TJPF_BGRX, flags)
        != 0)
        fail("Cannot decode JPEG data", handle);
    frame.pixels = std::move(pixels);
    return frame;
}

} // namespace

std::vector<uint8_t> encodeJpeg(const platform::Frame& frame, int quality)
{
    if (frame.empty())
        throw Error("Cannot encode an empty picture as JPEG");
    if (frame.strideBytes < frame.width * 4)
        throw Error("Cannot encode a picture whose rows are shorter than its width");
    tjhandle handle = compressor();
    ThreadCodec& codec = threadCodec();
    const unsigned long worstCase = tjBufSize(frame.width, frame.height, TJSAMP_420);
    if (worstCase == static_cast<unsigned long>(-1))
        fail("Cannot encode JPEG", handle);
    if (codec.bufferBytes < worstCase) {
        codec.buffer.reset(); // the old one first, so two never coexist
        codec.bufferBytes = 0;
        if (worstCase > static_cast<unsigned long>(std::numeric_limits<int>::max()))
            throw Error("Cannot encode JPEG: the picture is too large");
        codec.buffer.reset(tjAlloc(static_cast<int>(worstCase)));
        if (!codec.buffer)
            throw Error("Cannot encode JPEG: out of memory");
        codec.bufferBytes = worstCase;
    }
    unsigned char* out = codec.buffer.get();
    unsigned long outBytes = codec.bufferBytes;
    if (tjCompress2(handle, frame.pixels.get(), frame.width, frame.strideBytes, frame.height, TJPF_BGRX, &out,
            &outBytes, TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_NOREALLOC)
        != 0)
        fail("Cannot encode JPEG", handle);
    return std::vector<uint8_t>(out, out + outBytes);
}

JpegHeader readJpegHeader(std::span<const uint8_t> jpeg) { return readHeader(decompressor(), jpeg); }

platform::Frame decodeJpeg(std::span<const uint8_t> jpeg)
{
    tjhandle handle = decompressor();
    return decodeTo(handle, jpeg, readHeader(handle, jpeg), 0);
}

JpegHeader scaledJpegSize(JpegHeader full, int maxWidth, int maxHeight)
{
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    const auto fits = [&](const tjscalingfactor& f) {
        return (maxWidth <= 0 || TJSCALED(full.width, f) <= maxWidth)
            && (maxHeight <= 0 || TJSCALED(full.height, f) <= maxHeight);
    };
    const tjscalingfactor* best = nullptr;
    const tjscalingfactor* smallest = nullptr;
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor& f = factors[i];
        if (f.num > f.denom)
            continue; // never enlarge
        const auto larger = [](const tjscalingfactor& a, const tjscalingfactor* b) {
            return !b || static_cast<int64_t>(a.num) * b->denom > static_cast<int64_t>(b->num) * a.denom;
        };
        if (!smallest || !larger(f, smallest))
            smallest = &f;
        if (fits(f) && larger(f, best))
            best = &f;
    }
    const tjscalingfactor* chosen = best ? best : smallest;
    if (!chosen)
        return full;
    const tjscalingfactor factor = *chosen;
    return { TJSCALED(full.width, factor), TJSCALED(full.height, factor) };
}

platform::Frame decodeJpegScaled(std::span<const uint8_t> jpeg, int maxWidth, int maxHeight)
{
    tjhandle handle = decompressor();
    const JpegHeader full = readHeader(handle, jpeg);
    // Thumbnails favour speed over the last bit of accuracy.
    return decodeTo(handle, jpeg, scaledJpegSize(full, maxWidth, maxHeight), TJFLAG_FASTDCT);
}

} // namespace gestalo::core
