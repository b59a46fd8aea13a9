#pragma once

// The task model file (".usi") as the program writes it, in UTF-8: one line
// per tree node, a task's attribute children inside its start tag, the
// mapped events inside their task, every other attribute child as a plain
// line that a later read skips.

#include "core/base/tree_node.h"
#include "core/editor/task_model_save.h"

#include <string>
#include <string_view>
#include <vector>

namespace gestalo::core {

// The header line of the task model ("taskmodel") and scenario
// ("scenario") files, with the capture's metadata and the model's file name,
// in UTF-8 as the files hold it.
std::string taskModelHeaderLine(const TaskModelHeader& header, std::string_view element);

// XMLScreenDiagonal as the header writes it: "22", "21.5", always a point.
std::string formatScreenDiagonal(double inches);

// An event node as one element line built from its attribute children,
// each value escaped, so that no typed text can reach into another
// attribute; children that are no name="value", and names given twice, are
// left out. The element form of TakeString, in the tree's single-byte text.
std::string eventElementLine(const TreeNode& event);

// The lines of the task model file for the tree below root (an invisible
// root), updating LastOpenTag and LastOpenLevel as it goes. Whatever the
// tree holds, the lines form one well-formed element: elements left open are
// closed innermost first, and a tree without a "taskmodel" node gets the
// header as its root.
std::vector<std::string> SaveTreeViewToXML3(
    const TreeNode& root, const TaskModelHeader& header, TaskModelWriterState& state);

} // namespace gestalo::core
