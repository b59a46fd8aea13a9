#pragma once

// Which screenshots an event offers as its before and after images, and what
// dropping one of them onto the event tree or the "Before:"/"After:" fields
// writes into the tree. The functions only compute; the caller applies the
// resulting text changes, so that an editor can undo them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gestalo::core {

class BitmapList;
class TreeNode;

// The last entry of the event with this id taken at the event; none for an
// empty id or when the event has no such entry.
std::optional<int> beforeCandidate(const BitmapList& list, std::string_view eventId);

// The strip of an event: its after candidates in list order, then a second
// run of iCapturesPerEvent entries that starts at the last after candidate
// (at entry 0 when there is none), cut at the end of the list.
std::vector<int> afterStripEntries(const BitmapList& list, std::string_view eventId, int iCapturesPerEvent);

// Every entry after the event's before candidate (after entry 0 when it has
// none) to the end of the list.
std::vector<int> allToTheEndEntries(const BitmapList& list, std::string_view eventId);

// The file name an image number is assigned under, e.g. "12.jpg".
std::string imageFileName(int imageNumber);

enum class ImageSlot { Before, After };

// One node text to replace.
struct NodeTextChange {
    TreeNode* node = nullptr;
    std::string oldText;
    std::string newText;
};

// A drop over this node is taken only when it is an empty before or after child.
bool acceptsImageDrop(const TreeNode& node);

// Hot area of the dropped screenshot, copied into empty hot-area children.
struct DroppedImage {
    int imageNumber = 0;
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
};

// Drop of an image on a before or after child in the tree: that child gets
// the image; its empty hot-area siblings get the image's hot area and an
// empty valid sibling becomes "1". Nothing for a node that refuses drops.
std::vector<NodeTextChange> treeDropChanges(TreeNode& target, const DroppedImage& image);

// Drop of an image on the "Before:" or "After:" field: every node of the
// selection that is a child of that slot, or an event (whose children of
// that slot all change), gets the image, filled or not; the event's empty
// hot-area children get the image's hot area. Other nodes are skipped.
std::vector<NodeTextChange> fieldDropChanges(
    const std::vector<TreeNode*>& selection, ImageSlot slot, const DroppedImage& image);

} // namespace gestalo::core
