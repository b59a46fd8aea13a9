#include "platform/x11/x11_pointer_confiner.h"

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_error_trap.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <vector>

namespace gestalo::platform {

namespace {

using x11::DisplayPtr;
using x11::ErrorTrap;

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

class X11PointerConfiner final : public PointerConfiner {
public:
    explicit X11PointerConfiner(DisplayPtr display)
        : m_display(std::move(display))
        , m_root(DefaultRootWindow(m_display.get()))
    {
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        m_hasBarriers = XFixesQueryExtension(m_display.get(), &eventBase, &errorBase)
            && XFixesQueryVersion(m_display.get(), &major, &minor) && major >= 5;
    }

    ~X11PointerConfiner() override { release(); }

    void confine(int left, int top, int right, int bottom) override
    {
        release();
        m_area = { std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom) };
        m_confined = true;

        // A barrier also stops a pointer coming from outside, so bring it in first.
        Window root = 0;
        Window child = 0;
        int x = 0;
        int y = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned int mask = 0;
        if (XQueryPointer(m_display.get(), m_root, &root, &child, &x, &y, &windowX, &windowY, &mask))
            warpInside(x, y);
        if (m_hasBarriers)
            createBarriers();
        XSync(m_display.get(), False);
    }

    void release() override
    {
        if (!m_confined)
            return;
        for (PointerBarrier barrier : m_barriers)
            XFixesDestroyPointerBarrier(m_display.get(), barrier);
        m_barriers.clear();
        m_confined = false;
        XSync(m_display.get(), False);
    }

    bool isConfined() const override { return m_confined; }

    void pointerMoved(int x, int y) override
    {
        if (!m_confined || m_area.contains(x, y))
            return;
        warpInside(x, y);
        XFlush(m_display.get());
    }

private:
    void warpInside(int x, int y)
    {
        if (m_area.contains(x, y))
            return;
        // A warp is an absolute move: barriers do not hold it back.
        XWarpPointer(m_display.get(), None, m_root, 0, 0, 0, 0, std::clamp(x, m_area.left, m_area.right),
            std::clamp(y, m_area.top, m_area.bottom));
    }

    // A barrier line stops the pointer on the pixel before it when crossed
    // from the positive side, and on the line itself from the negative side;
    // hence the right and bottom lines lie one pixel past the area. The lines
    // meet at the corners so that no diagonal move slips between them.
    void createBarriers()
    {
        const int left = m_area.left;
        const int top = m_area.top;
        const int right = m_area.right + 1;
        const int bottom = m_area.bottom + 1;
        const int lines[4][4] = {
            { left, top, right, top },
            { left, bottom, right, bottom },
            { left, top, left, bottom },
            { right, top, right, bottom },
        };
        ErrorTrap trap(m_display.get());
        for (const auto& line : lines) {
            m_barriers.push_back(
                XFixesCreatePointerBarrier(m_display.get(), m_root, line[0], line[1], line[2], line[3], 0, 0, nullptr));
        }
        XSync(m_display.get(), False);
        if (trap.caught()) {
            // Whatever the server refused, the warps still confine.
            for (PointerBarrier barrier : m_barriers)
                XFixesDestroyPointerBarrier(m_display.get(), barrier);
            m_barriers.clear();
            XSync(m_display.get(), False);
        }
    }

    DisplayPtr m_display;
    Window m_root = 0;
    bool m_hasBarriers = false;
    bool m_confined = false;
    Rect m_area;
    std::vector<PointerBarrier> m_barriers;
};

} // namespace

std::unique_ptr<PointerConfiner> createX11PointerConfiner()
{
    auto display = x11::openDisplay();
    if (!display)
        return nullptr;
    return std::make_unique<X11PointerConfiner>(std::move(display));
}

} // namespace gestalo::platform
