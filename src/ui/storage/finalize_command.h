#pragma once

// Capture > Finalize: deletes the open project's snapshot images that no
// event of the capture window uses, after one confirmation of them all.

namespace gestalo::ui {

struct AppContext;
class CaptureWindow;
class WarningDialog;

// window: the active capture window, or nullptr. The question goes through
// the warning dialog, Cancel being the default; refusals, failures and the
// outcome through the context's message boxes.
void finalizeActiveProject(CaptureWindow* window, AppContext& context, WarningDialog& warning);

} // namespace gestalo::ui
