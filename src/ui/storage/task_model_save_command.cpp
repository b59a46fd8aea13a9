#include "ui/storage/task_model_save_command.h"

#include "core/base/error.h"
#include "core/base/program_state.h"
#include "core/capture/capture.h"
#include "core/editor/task_mapping.h"
#include "core/editor/task_model_save.h"
#include "core/session/session_save.h"
#include "core/storage/project_paths.h"
#include "platform/user_dialogs.h"
#include "ui/common/app_context.h"
#include "ui/common/path_text.h"
#include "ui/common/warning_dialog.h"
#include "ui/editor/capture_window.h"
#include "ui/editor/task_model_pane.h"
#include "ui/editor/task_tree_view.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace gestalo::ui {

void saveActiveTaskModel(
    CaptureWindow* window, AppContext& context, WarningDialog& warning, const TaskModelProjectSave& startSave)
{
    if (!window)
        return;
    core::CaptureSession& session = window->session();
    // A recording not saved yet has no folder to write into.
    if (!window->hasProject()) {
        context.dialogs.showMessage(std::string(core::kSaveProjectFirstMessage));
        return;
    }
    core::TaskModelUpdate update;
    try {
        update = core::updateTaskModel(session, context.state);
    } catch (const core::Error& error) {
        context.dialogs.showError(error.what());
        return;
    }
    // The rebuilt tree is shown as a loaded one is, so the operator sees the
    // mapped events where they were dropped.
    window->taskModelPane().view()->expandAll();
    if (!update.logUpdateError.empty())
        context.dialogs.showMessage(update.logUpdateError);
    QPointer<CaptureWindow> saving(window);
    startSave(*window, [saving, &context, &warning](bool saved) {
        if (!saved || !saving)
            return;
        // Saving read the task tree back; it is shown as loaded again.
        saving->taskModelPane().view()->expandAll();
        if (warning.ask(QString::fromLatin1(core::kSeeResultQuestion.data(), core::kSeeResultQuestion.size()),
                WarningDialog::DefaultAnswer::Ok)) {
            const core::ProjectPaths paths = core::ProjectPaths::of(saving->session().project());
            const QString scenario = pathText(paths.folder / (paths.name + "_scenario.xml"));
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(scenario)))
                context.dialogs.showMessage(
                    ("No viewer could be started for the scenario. The file is at " + scenario + ".").toStdString());
        }
    });
}

} // namespace gestalo::ui
