#pragma once

// Writing the storyboard as numbered PNG pictures, one per slide, with the
// hot areas drawn: material for a report or a slide deck.

#include "core/visual/storyboard.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gestalo::ui {

// One slide as it is drawn, gathered on the user-interface thread so that
// the pictures can be made on another.
struct SlideDrawing {
    core::SlidePictureSource source;
    std::string imageName;
    // The picture is not there to draw: the reason is written on a blank
    // slide instead.
    std::string missingText;
    std::optional<QRect> hotArea; // slide pixels
    QColor hotAreaColor;
};

// 0x00BBGGRR as a colour.
QColor colorOf(uint32_t bgr);

// The slide picture with its hot area; a slide without a readable picture
// gives a blank picture of blankSize carrying the reason. Any thread.
QImage drawSlide(const SlideDrawing& slide, QSize blankSize);

struct ExportResult {
    int written = 0;
    bool cancelled = false;
    // Why the export stopped early, naming the file; empty when it did not.
    std::string error;
};

// Writes slide i as folder / storyboardSlideFileName(i, n); files of other
// names in the folder stay as they are. Each file is written to a
// temporary name first, so an existing file is never left half written.
// Stops at the first file that cannot be written. progress(done, total)
// follows each file; cancel is read between files. Any thread.
ExportResult exportSlides(const std::vector<SlideDrawing>& slides, QSize blankSize, const std::string& folder,
    const std::function<void(int done, int total)>& progress, const std::atomic<bool>& cancel);

} // namespace gestalo::ui
