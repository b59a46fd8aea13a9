#pragma once

// Editing rules for the flags, description and content of event nodes: the
// mark commands of the popup menu, the flag boxes and description field that
// write into every selected event, and clearing an attribute's value. They
// compute the new texts; applying them (and undoing them) is the caller's.

#include "core/editor/event_tree_rules.h"

#include <string>
#include <string_view>
#include <vector>

namespace gestalo::core {

class TreeNode;

enum class MarkCommand {
    MarkAsTextInput,
    UnmarkAsTextInput,
    MarkAsTextComplete,
    MarkAsSoftFail,
    MarkAsHardFail,
    MarkAsImmersive,
    MarkAsNonImmersive,
    Valid,
    NonValid,
};

struct MarkOutcome {
    bool applies = false;
    // The node's whole new text when it applies.
    std::string newText;
    // The flag box to set, and its item.
    EventField box = EventField::Text;
    int item = 0;
    // Shown when it does not apply; empty for a silent refusal.
    std::string_view refusal;
};

// A mark command on one node: applies when the node's text starts with the
// command's attribute name (case-sensitive), otherwise refuses.
MarkOutcome markAttribute(std::string_view nodeText, MarkCommand command);

// The attribute name a flag box writes ("text", "fail", "immersive",
// "valid"); empty for a field that is no flag.
std::string_view flagAttributeName(EventField field);

struct NodeTextEdit {
    TreeNode* node = nullptr;
    std::string text;
};

// What choosing a value for attribute `name` writes for a selection: for
// each selected node in selection order, its event (the node itself when its
// text is "event", else its parent), then every child of that event whose
// text starts with `name` gets name="value". An event reached twice is
// written twice. A node with no event above it writes nothing.
std::vector<NodeTextEdit> attributeEdits(
    const std::vector<TreeNode*>& selection, std::string_view name, std::string_view value);

// The text with its value removed: up to and including the first double
// quote, then from the last double quote on. A text without a double quote
// stays as it is.
std::string clearedContent(std::string_view text);

// A whole node text as the operator typed it, made safe to save: the tree
// file gives tabs (nesting) and line breaks (one node a line) a meaning, so
// they become blanks. Anything else is kept as typed.
std::string typedNodeText(std::string_view typed);

inline constexpr std::string_view kCannotDeleteEvent = "You cannot delete an event.";
inline constexpr std::string_view kCannotSetEventContent = "You cannot set the content of an event, but its children.";

} // namespace gestalo::core
