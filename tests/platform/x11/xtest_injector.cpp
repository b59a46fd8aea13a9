#include "xtest_injector.h"

#include "platform/x11/x11_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

struct XTestInjector::Connection {
    gestalo::platform::x11::DisplayPtr display = gestalo::platform::x11::openDisplay();
};

XTestInjector::XTestInjector()
    : m_connection(std::make_unique<Connection>())
{
}

XTestInjector::~XTestInjector() = default;

bool XTestInjector::connected() const { return m_connection->display != nullptr; }

void XTestInjector::moveTo(int x, int y)
{
    Display* display = m_connection->display.get();
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    // XFlush sends without waiting for a reply; a round trip would flush.
    XFlush(display);
}

void XTestInjector::tapKey(int keycode)
{
    Display* display = m_connection->display.get();
    XTestFakeKeyEvent(display, static_cast<unsigned>(keycode), True, CurrentTime);
    XTestFakeKeyEvent(display, static_cast<unsigned>(keycode), False, CurrentTime);
    XSync(display, False);
}
