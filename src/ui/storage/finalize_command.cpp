#include "ui/storage/finalize_command.h"

#include "core/base/error.h"
#include "core/storage/finalization.h"
#include "platform/user_dialogs.h"
#include "ui/common/app_context.h"
#include "ui/common/path_text.h"
#include "ui/common/warning_dialog.h"
#include "ui/editor/capture_window.h"

namespace gestalo::ui {

void finalizeActiveProject(CaptureWindow* window, AppContext& context, WarningDialog& warning)
{
    const std::string refusal
        = core::finalizationRefusal(window != nullptr, window ? window->session().project() : core::OpenProject());
    if (!refusal.empty()) {
        context.dialogs.showMessage(refusal);
        return;
    }
    core::FinalizeResult result;
    try {
        result = core::FinalizeProject(core::ProjectPaths::of(window->session().project()),
            window->capture().eventTree(), [&warning](const std::string& summary) {
                // Deleting cannot be undone: Enter must not do it.
                return warning.ask(messageText(summary), WarningDialog::DefaultAnswer::Cancel);
            });
    } catch (const core::Error& e) {
        context.dialogs.showMessage(e.what());
        return;
    }
    core::releaseDeletedImages(window->session().bitmapList(), result.deleted);
    // The project's files changed under it: a save must write the list again.
    if (!result.deleted.empty())
        window->session().markModified();

    if (!result.failures.empty()) {
        std::string text;
        for (const std::string& failure : result.failures)
            text += (text.empty() ? "" : "\n") + failure;
        context.dialogs.showMessage(text);
    } else if (result.deleted.empty() && result.kept.empty()) {
        context.dialogs.showMessage("Every image of the project is used by an event; nothing to delete.");
    }
}

} // namespace gestalo::ui
