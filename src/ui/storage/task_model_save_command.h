#pragma once

// "Save Task Model" (Editor tool bar) and Editor > Save Simulation File
// (Processed Scenario): writes the processed simulation document, the task
// model with its mapped events, the scenario files and the event tree into
// the project folder, then offers to show the scenario.

namespace gestalo::ui {

struct AppContext;
class CaptureWindow;
class WarningDialog;

// window: the active capture window; nothing happens without one. A capture
// without a project folder is refused with a message and nothing is written.
// Failures and the question go to the operator; the task-model tree shows
// the tree rebuilt from the written file afterwards. True when saved.
bool saveActiveTaskModel(CaptureWindow* window, AppContext& context, WarningDialog& warning);

} // namespace gestalo::ui
