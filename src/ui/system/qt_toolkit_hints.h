#pragma once

#include "platform/toolkit_hints.h"

namespace gestalo::ui {

// The program's own double-click time and drag distance (QStyleHints).
class QtToolkitHints final : public platform::ToolkitHints {
public:
    int doubleClickTimeMs() override;
    void setDoubleClickTimeMs(int ms) override;
    int dragDistance() override;
    void setDragDistance(int pixels) override;
};

} // namespace gestalo::ui
