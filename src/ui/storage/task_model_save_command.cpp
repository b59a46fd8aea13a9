#include "ui/storage/task_model_save_command.h"

#include "core/capture/capture.h"
#include "core/editor/task_mapping.h"
#include "core/editor/task_model_save.h"
#include "core/shell/error.h"
#include "core/shell/program_state.h"
#include "core/storage/project_paths.h"
#include "platform/user_dialogs.h"
#include "ui/editor/capture_window.h"
#include "ui/editor/task_model_pane.h"
#include "ui/editor/task_tree_view.h"
#include "ui/shell/app_context.h"
#include "ui/shell/warning_dialog.h"
#include "ui/storage/path_text.h"

#include <QDesktopServices>
#include <QUrl>

namespace gestalo::ui {

bool saveActiveTaskModel(CaptureWindow* window, AppContext& context, WarningDialog& warning)
{
    if (!window)
        return false;
    core::ProgramState& state = context.state;
    // A recording not saved yet would otherwise write into whatever folder
    // was open last, or into the working folder.
    if (!window->isSaved() || state.OpenFileDirectory.empty() || state.OpenFileName.empty()) {
        context.dialogs.showMessage(std::string(core::kSaveProjectFirstMessage));
        return false;
    }
    core::Capture& capture = window->capture();
    core::ProjectPaths paths;
    core::TaskModelSaveResult result;
    try {
        paths = core::ProjectPaths::fromState(state);
        result = core::saveTaskModel(paths.folder, paths.name, capture.taskTree(), capture.MemoHidden,
            capture.eventTree(), core::taskModelHeaderOf(capture, state), state.TaskModelWriter);
    } catch (const core::Error& error) {
        // The writer may have got as far as rebuilding the tree.
        capture.notifyTaskTreeReset();
        context.dialogs.showError(error.what());
        return false;
    }
    capture.notifyTaskTreeReset();
    // The rebuilt tree is shown as a loaded one is, so the operator sees the
    // mapped events where they were dropped.
    window->taskModelPane().view()->expandAll();
    if (!result.logUpdateError.empty())
        context.dialogs.showMessage(result.logUpdateError);

    if (warning.ask(QString::fromLatin1(core::kSeeResultQuestion.data(), core::kSeeResultQuestion.size()),
            WarningDialog::DefaultAnswer::Ok)) {
        const QString scenario = pathText(paths.folder / (paths.name + "_scenario.xml"));
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(scenario)))
            context.dialogs.showMessage(
                ("No viewer could be started for the scenario. The file is at " + scenario + ".").toStdString());
    }
    return true;
}

} // namespace gestalo::ui
