#pragma once

// The snapshot index file "BitmapList" of a project folder: one XML element
// per line, a <Snap> line per snapshot in list order naming its image.

#include "core/capture/snapshot_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace gestalo::core {

// File name of snapshot number index inside the "images" folder.
std::string snapImageName(size_t index);

// The <Snap ... /> line of snapshot number index. Values are written as
// they are held, except that the few characters that would end an XML
// attribute early (&, <, >, ", TAB, CR, LF) are written as references.
std::string snapLine(const TSnap& snap, size_t index);

// The whole file, CR LF after every line.
std::string bitmapListText(const std::vector<TSnap>& snaps);

// The <Snap> entries in file order, without pictures; FileName holds the
// SnapShoot value. Throws Error naming sourceName when the text is not XML,
// its root is not <BitmapList>, or an entry lacks an attribute or holds a
// number that is not a 32-bit integer or an unknown colour.
std::vector<TSnap> parseBitmapList(std::string_view text, const std::string& sourceName);

// True for a plain file name that stays inside the folder it is looked up
// in: not empty, no "/" or "\\", not "." or "..", no NUL.
bool isPlainFileName(std::string_view name);

} // namespace gestalo::core
