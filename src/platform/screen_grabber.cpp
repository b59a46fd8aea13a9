#include "platform/screen_grabber.h"

namespace gestalo::platform {

Frame Frame::allocate(int width, int height, uint8_t** data)
{
    Frame frame;
    if (width <= 0 || height <= 0) {
        if (data)
            *data = nullptr;
        return frame;
    }
    frame.width = width;
    frame.height = height;
    frame.strideBytes = width * 4;
    const size_t bytes = static_cast<size_t>(frame.strideBytes) * static_cast<size_t>(height);
    std::shared_ptr<uint8_t> buffer(new uint8_t[bytes](), std::default_delete<uint8_t[]>());
    if (data)
        *data = buffer.get();
    frame.pixels = std::move(buffer);
    return frame;
}

} // namespace gestalo::platform
