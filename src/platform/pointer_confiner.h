#pragma once

namespace gestalo::platform {

// Keeps the pointer inside a screen rectangle without grabbing it, so clicks
// still reach the programs under it.
class PointerConfiner {
public:
    virtual ~PointerConfiner() = default;
    // Edges are inclusive: the pointer may stand on (right, bottom). Returns
    // once the confinement holds, every earlier request of the confiner
    // carried out.
    virtual void confine(int left, int top, int right, int bottom) = 0;
    virtual void release() = 0;
    virtual bool isConfined() const = 0;
    // Called with every recorded pointer position; moves the pointer back
    // inside when an absolute move (which barriers do not stop) left the area.
    virtual void pointerMoved(int x, int y) = 0;
};

} // namespace gestalo::platform
