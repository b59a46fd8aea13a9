#pragma once

namespace gestalo::platform {

// Pointer timings of the program's own widget toolkit. The X server keeps no
// double-click time or drag distance: each toolkit has its own, so the
// program's test panels follow these.
class ToolkitHints {
public:
    virtual ~ToolkitHints() = default;
    virtual int doubleClickTimeMs() = 0;
    virtual void setDoubleClickTimeMs(int ms) = 0;
    virtual int dragDistance() = 0;
    virtual void setDragDistance(int pixels) = 0;
};

} // namespace gestalo::platform
