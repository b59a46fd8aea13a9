#pragma once

// The event image list: the pictures behind the icon indices of event nodes,
// attribute children and snapshot markers.

#include <QIcon>
#include <QPixmap>

#include <vector>

namespace gestalo::ui {

inline constexpr int kEventImageCount = 37;

// The 37 icons, index = icon number; made once, on first use (GUI thread).
const std::vector<QIcon>& ImageListEvents();
// The icon of an index, or a null icon when the index is out of range.
QIcon eventIcon(int index);
// One picture of the list at the given size in device pixels.
QPixmap eventIconPixmap(int index, int sizePixels);

} // namespace gestalo::ui
