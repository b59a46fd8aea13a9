#pragma once

// The project's preview through Qt's bitmap reader, which reads the kinds of
// bitmap the core reader refuses (16- and 8-bit, bit fields, compressed).

#include "core/storage/project_reader.h"

namespace gestalo::ui {

// When the core reader left the preview undecoded, decodes it with Qt and
// clears previewProblem on success. Any thread.
void decodePreviewWithQt(core::ProjectData& data);

} // namespace gestalo::ui
