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

// How the task-model tree shows a node: a task by its name attribute
// ("task: Log in"), a mapped event as the event tree shows it, whether it is
// still the one-line text a drop added or the element node a save rebuilt;
// anything else by its text.
std::string taskTreeCaption(const TreeNode& node);

} // namespace gestalo::core
