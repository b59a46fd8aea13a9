#include "ui/storage/preview_fallback.h"

#include <QImage>

#include <cstring>

namespace gestalo::ui {

void decodePreviewWithQt(core::ProjectData& data)
{
    if (data.undecodedPreview.empty())
        return;
    QImage image;
    if (!image.loadFromData(data.undecodedPreview.data(), static_cast<int>(data.undecodedPreview.size()), "BMP")
        || image.isNull())
        return;
    // RGB32 holds B, G, R, X bytes in memory on a little-endian machine: the frame's layout.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    image = image.convertToFormat(QImage::Format_RGB32);
    uint8_t* pixels = nullptr;
    platform::Frame frame = platform::Frame::allocate(image.width(), image.height(), &pixels);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels + static_cast<size_t>(y) * frame.strideBytes, image.constScanLine(y),
            static_cast<size_t>(image.width()) * 4);
    data.preview = std::move(frame);
    data.previewProblem.clear();
    data.undecodedPreview.clear();
}

} // namespace gestalo::ui
