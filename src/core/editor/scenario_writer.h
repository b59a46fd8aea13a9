#pragma once

// The scenario file, in UTF-8: per task one "taskrule" element, holding the
// events mapped onto that task. It is written from the tree rebuilt from the task
// model file, where mapped events are "event" element nodes.

#include "core/base/tree_node.h"
#include "core/editor/task_model_save.h"

#include <string>
#include <vector>

namespace gestalo::core {

// True when one of the node's children is a mapped event (text "event").
bool HasEvents(const TreeNode& node);

// The lines of the scenario file for the tree below root (an invisible
// root). Sets TaskRuleEnding at each task and keeps it otherwise, so a
// save without tasks leaves the value of the save before. A task's own
// events are written inside its taskrule before its nested tasks, and a
// taskrule is closed only when one is open.
std::vector<std::string> SaveTreeViewToXML4(
    const TreeNode& root, const TaskModelHeader& header, TaskModelWriterState& state);

} // namespace gestalo::core
