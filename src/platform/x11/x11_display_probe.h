#pragma once

// Whether an X server answers at a display name, asked before the toolkit
// starts: Qt aborts with a core dump when it cannot reach one.

#include <string>

namespace gestalo::platform {

// Opens and closes a connection to the display named (empty: $DISPLAY).
// Returns true when the server answered.
bool x11DisplayAnswers(const std::string& displayName = {});

} // namespace gestalo::platform
