#pragma once

// Capture > Finalize: deletes the open project's snapshot images that no
// event of the capture window uses, after one confirmation of them all.

namespace gestalo::ui {

struct AppContext;
class TFormThumb;
class TFormWarning;

// window: the active capture window, or nullptr. The question goes through
// the warning dialog, Cancel being the default; refusals, failures and the
// outcome through the context's message boxes.
void finalizeActiveProject(TFormThumb* window, AppContext& context, TFormWarning& warning);

} // namespace gestalo::ui
