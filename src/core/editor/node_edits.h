#pragma once

// The one way an edit changes node texts of the event tree: the texts are
// written in order, the tree's icons recomputed when the edit asks for it,
// and the capture's listeners hear once which events changed, then the
// icons. Flag and content commands, image assignment and undo and redo all
// come through here.

#include "core/editor/flag_commands.h"
#include "core/editor/image_assignment.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace gestalo::core {

class Capture;

enum class EventIcons {
    Keep, // flags: the icons follow at the next recomputation
    Recompute,
};

void applyNodeTexts(Capture& capture, const std::vector<NodeTextEdit>& edits, EventIcons icons);

// The edits that write the new texts of changes, or (backwards) put the old
// ones back in reverse order.
std::vector<NodeTextEdit> forwardEdits(const std::vector<NodeTextChange>& changes);
std::vector<NodeTextEdit> backwardEdits(const std::vector<NodeTextChange>& changes);

// The hot-area values x1, y1, x2, y2 that changes write, where they write one.
std::array<std::optional<std::string>, 4> hotAreaValues(const std::vector<NodeTextChange>& changes);

// Recomputes every icon of the capture's event tree and announces it.
void recomputeEventIcons(Capture& capture);

} // namespace gestalo::core
