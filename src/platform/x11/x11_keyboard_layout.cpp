#include "platform/x11/x11_keyboard_layout.h"

#include "platform/x11/x11_display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

namespace gestalo::platform {

namespace {

using x11::DisplayPtr;

struct KeyboardDescFree {
    void operator()(XkbDescPtr desc) const { XkbFreeKeyboard(desc, XkbAllComponentsMask, True); }
};
using KeyboardDescPtr = std::unique_ptr<XkbDescRec, KeyboardDescFree>;

bool isDeadKey(KeySym sym) { return sym >= XK_dead_grave && sym <= XK_dead_greek; }

// Ctrl with a letter or one of @ [ \ ] ^ _ types its control code, as on a
// terminal; with any other key Ctrl changes nothing (Ctrl+Space stays a space).
uint32_t applyControl(uint32_t character)
{
    if ((character >= '@' && character <= '_') || (character >= 'a' && character <= 'z'))
        return character & 0x1f;
    return character;
}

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
        XkbDescPtr keyboard = currentKeyboard();
        if (!keyboard)
            return {};
        const unsigned keycode = (key >> 8) + 8;
        if (keycode < keyboard->min_key_code || keycode > keyboard->max_key_code)
            return {};
        const unsigned state = XkbBuildCoreState(modifiers & 0xff, group & 0x3);
        unsigned consumed = 0;
        KeySym sym = NoSymbol;
        if (!XkbTranslateKeyCode(keyboard, static_cast<KeyCode>(keycode), state, &consumed, &sym) || sym == NoSymbol
            || isDeadKey(sym))
            return {};
        uint32_t character = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(sym));
        if ((modifiers & ControlMask) && !(consumed & ControlMask))
            character = applyControl(character);
        if (character == 0 || character > 0xff)
            return {};
        return std::string(1, static_cast<char>(character));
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
            m_keyboard.reset(XkbGetMap(m_display.get(), XkbAllClientInfoMask, XkbUseCoreKbd));
        return m_keyboard.get();
    }

    DisplayPtr m_display;
    KeyboardDescPtr m_keyboard;
};

} // namespace

std::unique_ptr<KeyboardLayout> createX11KeyboardLayout() { return std::make_unique<X11KeyboardLayout>(); }

} // namespace gestalo::platform
