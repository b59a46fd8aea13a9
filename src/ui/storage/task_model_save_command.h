#pragma once

// "Save Task Model" (Editor tool bar) and Editor > Save Simulation File
// (Processed Scenario): rebuilds the task tree from the task model with its
// mapped events, evaluates the report log, saves the whole project with the
// processed simulation document, the task model and the scenario files into
// its folder, then offers to show the scenario.

#include <functional>

namespace gestalo::ui {

struct AppContext;
class CaptureWindow;
class WarningDialog;

// window: the active capture window; nothing happens without one. A capture
// without a project folder is refused with a message and nothing is written.
// startSave starts saving the window's capture into its own folder and
// calls its second argument with true once saved; it returns whether the
// save started. Failures and the question go to the operator; the task-model
// tree shows the tree rebuilt from the written model afterwards.
using TaskModelProjectSave = std::function<bool(CaptureWindow&, std::function<void(bool saved)>)>;
void saveActiveTaskModel(
    CaptureWindow* window, AppContext& context, WarningDialog& warning, const TaskModelProjectSave& startSave);

} // namespace gestalo::ui
