#include "platform/x11/x11_keyboard_layout.h"

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_key_text.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace gestalo::platform {

namespace {

using x11::DisplayPtr;
using x11::KeyboardDescPtr;

class X11KeyboardLayout final : public KeyboardLayout {
public:
    X11KeyboardLayout()
        : m_display(x11::openDisplay())
    {
        if (!m_display)
            return;
        int opcode = 0;
        int eventBase = 0;
        int errorBase = 0;
        int major = XkbMajorVersion;
        int minor = XkbMinorVersion;
        if (!XkbQueryExtension(m_display.get(), &opcode, &eventBase, &errorBase, &major, &minor)) {
            m_display.reset();
            return;
        }
        // A new layout (setxkbmap, a hot-plugged keyboard) invalidates the copy.
        const unsigned changes = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
        XkbSelectEvents(m_display.get(), XkbUseCoreKbd, changes, changes);
    }

    std::string textForKey(uint16_t key, uint32_t modifiers, uint32_t group) override
    {
        return x11::keyText(currentKeyboard(), (key >> 8) + 8u, modifiers, group);
    }

private:
    XkbDescPtr currentKeyboard()
    {
        if (!m_display)
            return nullptr;
        bool changed = false;
        while (XPending(m_display.get()) > 0) {
            XEvent event;
            XNextEvent(m_display.get(), &event);
            changed = true;
        }
        if (changed)
            m_keyboard.reset();
        if (!m_keyboard)
            m_keyboard = x11::loadKeyboard(m_display.get());
        return m_keyboard.get();
    }

    DisplayPtr m_display;
    KeyboardDescPtr m_keyboard;
};

} // namespace

std::unique_ptr<KeyboardLayout> createX11KeyboardLayout() { return std::make_unique<X11KeyboardLayout>(); }

} // namespace gestalo::platform
