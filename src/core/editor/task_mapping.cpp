#include "core/editor/task_mapping.h"

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/base/program_state.h"
#include "core/base/tree_node.h"
#include "core/capture/event_records.h"
#include "core/editor/task_model_reader.h"
#include "core/editor/task_model_writer.h"

#include <algorithm>
#include <system_error>

namespace gestalo::core {

namespace fs = std::filesystem;

bool isTaskNode(const TreeNode* node) { return node && node->text() == "task"; }

TaskDrop taskDropOutcome(ProgramState& state, const TreeNode* target)
{
    if (state.SelfDrag)
        return TaskDrop::Ignored;
    if (!isTaskNode(target)) {
        state.SelfDrag = false;
        return TaskDrop::Refused;
    }
    return TaskDrop::Mapped;
}

namespace {

// The event a selected row belongs to: the top-level node above it, or the
// row itself when it is one. An attribute row alone would map a bare "/>".
const TreeNode* eventOf(const TreeNode* row)
{
    while (row && row->parent() && row->parent()->parent())
        row = row->parent();
    return row && row->parent() ? row : nullptr;
}

} // namespace

TaskMapping planTaskMapping(const std::vector<TreeNode*>& selection, const std::vector<std::string>& simulationLines,
    const std::vector<std::string>& processedDocument)
{
    TaskMapping mapping;
    const bool closed = !processedDocument.empty() && processedDocument.back() == kSimulationClosingLine;
    mapping.linePosition = closed ? processedDocument.size() - 1 : processedDocument.size();
    std::vector<const TreeNode*> events;
    for (const TreeNode* row : selection) {
        const TreeNode* event = eventOf(row);
        // An event and its rows selected together, or two of its rows, map it once.
        if (!event || std::find(events.begin(), events.end(), event) != events.end())
            continue;
        events.push_back(event);
        const std::string line = eventElementLine(*event);
        mapping.childTexts.push_back(line);
        // A capture without any simulation line has no header to give.
        if (processedDocument.empty() && mapping.lines.empty() && !simulationLines.empty())
            mapping.lines.push_back(simulationLines.front());
        mapping.lines.push_back(line);
    }
    return mapping;
}

void applyTaskMapping(const TaskMapping& mapping, TreeNode& task, std::vector<std::string>& processedDocument)
{
    for (const std::string& text : mapping.childTexts)
        task.addChild(text, kTaskPlainIcon);
    const size_t at = std::min(mapping.linePosition, processedDocument.size());
    processedDocument.insert(
        processedDocument.begin() + static_cast<std::ptrdiff_t>(at), mapping.lines.begin(), mapping.lines.end());
}

void revertTaskMapping(const TaskMapping& mapping, TreeNode& task, std::vector<std::string>& processedDocument)
{
    for (size_t i = 0; i < mapping.childTexts.size() && task.hasChildren(); ++i)
        task.removeChild(task.childCount() - 1);
    const size_t at = std::min(mapping.linePosition, processedDocument.size());
    const size_t count = std::min(mapping.lines.size(), processedDocument.size() - at);
    const auto first = processedDocument.begin() + static_cast<std::ptrdiff_t>(at);
    processedDocument.erase(first, first + static_cast<std::ptrdiff_t>(count));
}

fs::path copyTaskModelIntoFolder(const fs::path& source, const fs::path& folder)
{
    const fs::path target = folder / source.filename();
    std::error_code error;
    if (fs::equivalent(source, target, error))
        return target;
    try {
        writeFileAtomically(target, readTextFile(source, kMaxProjectFileBytes));
    } catch (const Error& e) {
        throw Error("The task model " + source.string() + " could not be copied into the project folder as "
            + target.string() + ": " + e.what());
    }
    return target;
}

} // namespace gestalo::core
