#include "ui/common/frame_image.h"

namespace gestalo::ui {

QImage frameToImage(const platform::Frame& frame)
{
    if (frame.empty())
        return {};
    // B, G, R, X bytes are what RGB32 holds in memory on a little-endian machine.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    const QImage view(frame.pixels.get(), frame.width, frame.height, frame.strideBytes, QImage::Format_RGB32);
    return view.copy();
}

} // namespace gestalo::ui
