#include "core/editor/task_model_save.h"

#include "core/shell/error.h"

namespace gestalo::core {

TaskModelSaveResult saveTaskModel(const std::filesystem::path&, const std::string&, TreeNode&,
    std::vector<std::string>&, const TreeNode&, const TaskModelHeader&, TaskModelWriterState&)
{
    throw Error("Saving the task model is not built yet");
}

} // namespace gestalo::core
