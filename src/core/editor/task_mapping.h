#pragma once

// Mapping recorded events onto the tasks of the loaded task model, and the
// rules around loading and saving it that do not depend on a window: which
// drops are taken, what a mapping adds to the task-model tree and to the
// processed simulation document (and how to take it back), and where the
// loaded file is copied.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace gestalo::core {

struct ProgramState;
class TreeNode;

inline constexpr std::string_view kNotInEditorModeMessage = "You are not in Editor mode!";
inline constexpr std::string_view kDragNotAllowedMessage = "Drag nodes from here is not allowed!";
inline constexpr std::string_view kSeeResultQuestion = "Would you like to see the result in notepad?";
inline constexpr std::string_view kSaveProjectFirstMessage = "This capture has no project folder yet. Save the project "
                                                             "first (Capture > Save as...), then save the task model.";

// True for a node that events can be mapped onto: its text is exactly "task".
bool isTaskNode(const TreeNode* node);

enum class TaskDrop {
    Ignored, // the drag began in the task-model tree itself
    Refused, // not a task node: the operator is told kDragNotAllowedMessage
    Mapped, // the selected events go under the target
};

// A drop on the task-model tree; target is the node under the pointer
// (nullptr: none). A refusal also ends the task-model tree's own drag state.
TaskDrop taskDropOutcome(ProgramState& state, const TreeNode* target);

// What one drop adds, kept so that it can be applied again and taken back.
struct TaskMapping {
    // Texts of the new last children of the task, one per mapped event.
    std::vector<std::string> childTexts;
    // Where the lines go in the processed simulation document.
    size_t linePosition = 0;
    // The simulation header when the document was empty, then one line per event.
    std::vector<std::string> lines;
};

// The mapping of the events of the selected rows, in selection order: an
// event row stands for itself, an attribute row for its event, and each
// event is mapped once. Each line is built from the event's attribute
// children with their values escaped. A processed document that is already
// closed by "</simulation>" (after a save) gets the new lines before its
// closing line, so that it stays one well-formed document.
TaskMapping planTaskMapping(const std::vector<TreeNode*>& selection, const std::vector<std::string>& simulationLines,
    const std::vector<std::string>& processedDocument);
void applyTaskMapping(const TaskMapping& mapping, TreeNode& task, std::vector<std::string>& processedDocument);
// Removes what applyTaskMapping added; nothing added after it may still be there.
void revertTaskMapping(const TaskMapping& mapping, TreeNode& task, std::vector<std::string>& processedDocument);

// Copies the chosen task-model file into the project folder under its own
// name, replacing a file of that name; nothing when it already is that file.
// Returns the copy's path. Throws Error naming both files when it fails.
std::filesystem::path copyTaskModelIntoFolder(const std::filesystem::path& source, const std::filesystem::path& folder);

} // namespace gestalo::core
