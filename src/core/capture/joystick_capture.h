#pragma once

// Joystick capture: the presses and releases of the first four joystick
// buttons become events of the running recordings (global, self capture or
// both); stick movement only moves the test picture and is the position every
// joystick event carries.

#include "core/capture/recording_target.h"
#include "platform/joystick_source.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace gestalo::platform {
class Clock;
class ScreenGrabber;
} // namespace gestalo::platform

namespace gestalo::core {

class SelfCapturer;
struct ProgramState;

// What the settings window's joystick test area shows.
struct JoystickView {
    std::array<bool, 4> held {}; // lamps: red while held, lime otherwise
    int picture = -1; // direction picture 0..8, -1 for the blank picture
    int sliderX = 32; // 0..64
    int sliderY = 32;
};

struct JoystickCapturePlatform {
    platform::ScreenGrabber& grabber;
    platform::Clock& clock;
};

class JoystickCapturer {
public:
    // globalTarget tells what the running global recording records into.
    using TargetSource = std::function<std::optional<RecordingTarget>()>;
    JoystickCapturer(
        ProgramState& state, TargetSource globalTarget, SelfCapturer& selfCapturer, JoystickCapturePlatform platform);

    // Starts the global recorder's delayed screenshots, as after a mouse event.
    void setDelayShots(std::function<void()> restart) { m_restartDelayShots = std::move(restart); }
    // Called after the test area's values changed.
    void setOnViewChanged(std::function<void()> onChanged) { m_onViewChanged = std::move(onChanged); }

    // One reading of the joystick: reports the button set and the stick
    // position when they differ from the last reading.
    void update(const platform::JoystickState& reading);
    // The set of held buttons changed; bit k - 1 stands for button k.
    void NLDJoystick1ButtonUp(uint32_t buttons);
    // The stick moved; x and y are relative positions, -1..1.
    void NLDJoystick1Move(double x, double y);
    // Records one event of button ButtonOrder + 1 (0..3).
    void JoyButton(int ButtonOrder, bool down);

    const JoystickView& view() const { return m_view; }

private:
    int64_t eventTime() const;

    ProgramState& m_state;
    TargetSource m_globalTarget;
    SelfCapturer& m_selfCapturer;
    JoystickCapturePlatform m_platform;
    std::function<void()> m_restartDelayShots;
    std::function<void()> m_onViewChanged;
    JoystickView m_view;
    platform::JoystickState m_last;
    bool m_haveLast = false;
};

} // namespace gestalo::core
