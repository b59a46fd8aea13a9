#pragma once

// Rules the capture window applies to its event tree: icons and completeness,
// numbering, stepping among siblings, the fields an event shows and the
// simulation header rewritten from the edited metadata. All of them work on
// the tree alone so that they can be tested without a window.

#include "core/capture/event_records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gestalo::core {

class Capture;
class TreeNode;
struct ProgramState;
struct Rect;

// Icons of one kind in the event image list.
struct KindIcons {
    std::string_view kind;
    int incomplete;
    int complete;
};

// The 17 kinds that change their icon with completeness; OutOfArea is not one.
const std::vector<KindIcons>& kindIconTable();
// nullptr for a name that is not in the table.
const KindIcons* findKindIcons(std::string_view kind);

// True when the attribute text, from its first double quote on, is longer
// than two characters, i.e. the attribute holds a value.
bool IsNodeEmpty(const TreeNode& node);
// True when no child of the node lacks a value.
bool CheckNode(const TreeNode& node);
// Recomputes the icons of every node below root: attribute children by their
// value, event nodes of a known kind by their completeness.
void UpDateTreeViewIcons(TreeNode& root);

// Number of top-level nodes of the tree held by root.
int GetNumberOfNodesFromRoot(const TreeNode& root);
// 1-based place of a top-level node; -1 for any other node or none.
int GetNodePosition(const TreeNode* node, const TreeNode& root);
// The caption of the numbering label, e.g. "3 / 12"; "/" while the tree is empty.
std::string numberingText(const TreeNode* selected, const TreeNode& root);

enum class Direction { Previous, Next };

struct NavigationStep {
    TreeNode* selected = nullptr; // the node selected afterwards; nullptr for an empty tree
    bool moved = false; // a sibling was stepped to and is to be shown
};

// One press of the previous/next button: without a selection the first
// top-level node becomes selected, then the step goes to its sibling.
NavigationStep navigate(const TreeNode& root, TreeNode* selected, Direction direction);

// Fields of the Edit page filled from an event node's attribute children.

bool isFlagField(EventField field);

// The (field, value) pairs to show for a node, in the order of its children;
// a later child for the same field wins. Empty unless the text of the node is
// exactly "event".
std::vector<std::pair<EventField, std::string>> eventFieldValues(const TreeNode& node);

// Item index of a flag value; -1 (no item) when the value is not a decimal integer.
int flagItemIndex(std::string_view value);

// Replaces line 0 of the simulation document by a header built from the
// capture's id, name and description and the capture area and resolution
// the line records; a line that does not record all of them as integers
// gets the program's capture area and the given screen size instead. False,
// changing nothing, while the document has no line.
// The capture area a simulation header records with integer x, y, w and h;
// none when one of them is missing or no integer.
std::optional<Rect> headerCaptureArea(std::string_view line);

bool UpDateXMLHeader(Capture& capture, const ProgramState& state, int64_t screenWidth, int64_t screenHeight);

} // namespace gestalo::core
