#pragma once

#include "platform/screen_grabber.h"

#include <QImage>

namespace gestalo::ui {

// A copy of a grabbed frame as an image; a null image for an empty frame.
QImage frameToImage(const platform::Frame& frame);

} // namespace gestalo::ui
