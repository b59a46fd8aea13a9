#include "platform/sdl/sdl_joystick_source.h"

#include <SDL.h>

#include <algorithm>

namespace gestalo::platform {

namespace {

constexpr int kMaxButtons = 32;

double axisPosition(SDL_Joystick* joystick, int axis)
{
    if (axis >= SDL_JoystickNumAxes(joystick))
        return 0;
    // -32768..32767; both ends map to -1 and 1.
    return std::clamp(SDL_JoystickGetAxis(joystick, axis) / 32767.0, -1.0, 1.0);
}

class SdlJoystickSource final : public JoystickSource {
public:
    SdlJoystickSource()
    {
        // Joysticks keep reporting while another program has the focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // SDL would otherwise turn SIGINT and SIGTERM into quit events that
        // nobody reads, and the program could no longer be stopped by them.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        m_initialised = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        if (m_initialised)
            SDL_JoystickEventState(SDL_IGNORE); // polled; nothing may pile up in a queue nobody reads
    }
    ~SdlJoystickSource() override
    {
        if (m_joystick)
            SDL_JoystickClose(m_joystick);
        if (m_initialised)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    bool open() override
    {
        if (m_joystick)
            return true;
        if (!m_initialised)
            return false;
        SDL_JoystickUpdate();
        if (SDL_NumJoysticks() < 1)
            return false;
        m_joystick = SDL_JoystickOpen(0);
        return m_joystick != nullptr;
    }

    bool isOpen() const override { return m_joystick != nullptr; }

    std::string name() const override
    {
        const char* text = m_joystick ? SDL_JoystickName(m_joystick) : nullptr;
        return text ? text : "";
    }

    bool read(JoystickState& state) override
    {
        if (!m_joystick)
            return false;
        SDL_JoystickUpdate();
        if (!SDL_JoystickGetAttached(m_joystick)) {
            SDL_JoystickClose(m_joystick);
            m_joystick = nullptr;
            return false;
        }
        state.buttons = 0;
        const int count = std::min(SDL_JoystickNumButtons(m_joystick), kMaxButtons);
        for (int i = 0; i < count; ++i)
            if (SDL_JoystickGetButton(m_joystick, i))
                state.buttons |= 1u << i;
        state.x = axisPosition(m_joystick, 0);
        state.y = axisPosition(m_joystick, 1);
        return true;
    }

private:
    bool m_initialised = false;
    SDL_Joystick* m_joystick = nullptr;
};

} // namespace

std::unique_ptr<JoystickSource> createSdlJoystickSource() { return std::make_unique<SdlJoystickSource>(); }

} // namespace gestalo::platform
