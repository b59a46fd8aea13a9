#include "ui/visual/storyboard_export.h"

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "ui/visual/slide_picture_loader.h"
#include "ui/visual/zoom_view.h"

#include <QBuffer>
#include <QPainter>

#include <filesystem>

namespace gestalo::ui {

QColor colorOf(uint32_t bgr) { return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff); }

QImage drawSlide(const SlideDrawing& slide, QSize blankSize)
{
    QImage picture;
    std::string missing = slide.missingText;
    if (missing.empty() && !slide.source.empty()) {
        try {
            picture = decodeSlidePicture(slide.source, slide.imageName).convertToFormat(QImage::Format_RGB32);
        } catch (const core::Error& error) {
            missing = error.what();
        }
    }
    if (picture.isNull()) {
        picture
            = QImage(blankSize.isValid() && !blankSize.isEmpty() ? blankSize : QSize(640, 480), QImage::Format_RGB32);
        picture.fill(QColor(0x40, 0x40, 0x40));
    }
    QPainter painter(&picture);
    if (!missing.empty()) {
        painter.setPen(Qt::white);
        painter.drawText(picture.rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
            QString::fromLatin1(missing.c_str()));
    }
    if (slide.hotArea)
        paintHotAreaMark(painter, *slide.hotArea, slide.hotAreaColor);
    painter.end();
    return picture;
}

ExportResult exportSlides(const std::vector<SlideDrawing>& slides, QSize blankSize, const std::string& folder,
    const std::function<void(int done, int total)>& progress, const std::atomic<bool>& cancel)
{
    ExportResult result;
    const int total = static_cast<int>(slides.size());
    for (int i = 0; i < total; ++i) {
        if (cancel.load()) {
            result.cancelled = true;
            break;
        }
        const std::filesystem::path file = std::filesystem::path(folder) / core::storyboardSlideFileName(i, total);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!drawSlide(slides[static_cast<size_t>(i)], blankSize).save(&buffer, "PNG")) {
            result.error = "Cannot write the slide \"" + file.string() + "\": the picture could not be encoded.";
            break;
        }
        try {
            core::writeFileAtomically(file, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        } catch (const core::Error& error) {
            result.error = error.what(); // names the file
            break;
        }
        ++result.written;
        if (progress)
            progress(i + 1, total);
    }
    return result;
}

} // namespace gestalo::ui
