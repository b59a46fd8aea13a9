#include "xtest_injector.h"

#include "platform/x11/x11_display.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

class XlibInjector final : public XTestInjector {
public:
    explicit XlibInjector(gestalo::platform::x11::DisplayPtr display)
        : m_display(std::move(display))
    {
    }
    void movePointer(int x, int y) override
    {
        XTestFakeMotionEvent(m_display.get(), -1, x, y, CurrentTime);
        XFlush(m_display.get());
    }

    void setButton(int button, bool pressed) override
    {
        XTestFakeButtonEvent(m_display.get(), static_cast<unsigned>(button), pressed ? True : False, CurrentTime);
        XFlush(m_display.get());
    }

    void setKeyA(bool pressed) override
    {
        XTestFakeKeyEvent(
            m_display.get(), XKeysymToKeycode(m_display.get(), XK_a), pressed ? True : False, CurrentTime);
        XFlush(m_display.get());
    }

private:
    gestalo::platform::x11::DisplayPtr m_display;
};

} // namespace

std::unique_ptr<XTestInjector> XTestInjector::open()
{
    auto display = gestalo::platform::x11::openDisplay();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display.get(), &event, &error, &major, &minor))
        return nullptr;
    return std::make_unique<XlibInjector>(std::move(display));
}
