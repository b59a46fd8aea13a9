#pragma once

// How the event tree shows an event to the operator: "12 LeftButtonDown
// (500, 400)" or "7 KeyDown 'a'" instead of the node text "event", which
// stays what is edited and saved.

#include <string>

namespace gestalo::core {

class TreeNode;

// The caption of an event node, built from its id, type, position and key
// children; any other node shows its own text.
std::string eventCaption(const TreeNode& node);

} // namespace gestalo::core
