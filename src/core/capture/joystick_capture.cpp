#include "core/capture/joystick_capture.h"

#include "core/base/program_state.h"
#include "core/capture/capture.h"
#include "core/capture/event_records.h"
#include "core/capture/recorder_host.h"
#include "core/capture/report_log.h"
#include "core/capture/self_capture.h"
#include "core/capture/snapshot_list.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace gestalo::core {

namespace {

constexpr std::string_view kKindNames[4][2] = {
    { "JoyPrimaryDown", "JoyPrimaryUp" },
    { "JoySecondaryDown", "JoySecondaryUp" },
    { "JoyThirdDown", "JoyThirdUp" },
    { "JoyForthDown", "JoyForthUp" },
};

constexpr int kSliderMax = 64;

// Halves go to the even neighbour, as the position is rounded everywhere.
int sliderUnits(double position) { return static_cast<int>(std::nearbyint(kSliderMax * position)); }

int directionPicture(int x, int y)
{
    if (x == 0)
        return y == 0 ? 0 : (y < 0 ? 3 : 4);
    if (y == 0)
        return x > 0 ? 1 : 2;
    if (y < 0)
        return x > 0 ? 5 : 6;
    return x > 0 ? 7 : 8;
}

} // namespace

JoystickCapturer::JoystickCapturer(
    ProgramState& state, TargetSource globalTarget, SelfCapturer& selfCapturer, JoystickCapturePlatform platform)
    : m_state(state)
    , m_globalTarget(std::move(globalTarget))
    , m_selfCapturer(selfCapturer)
    , m_platform(platform)
{
}

void JoystickCapturer::update(const platform::JoystickState& reading)
{
    const bool first = !m_haveLast;
    const platform::JoystickState last = m_last;
    m_last = reading;
    m_haveLast = true;
    if (first || reading.buttons != last.buttons)
        NLDJoystick1ButtonUp(reading.buttons);
    // Moves smaller than half a slider step change nothing anyone sees.
    if (first || sliderUnits(reading.x) != sliderUnits(last.x) || sliderUnits(reading.y) != sliderUnits(last.y))
        NLDJoystick1Move(reading.x, reading.y);
}

void JoystickCapturer::NLDJoystick1ButtonUp(uint32_t buttons)
{
    if (m_state.iCaptureJoyStick != 1)
        return;
    int held[4];
    for (int k = 0; k < 4; ++k) {
        held[k] = (buttons >> k) & 1u ? 1 : 0;
        m_view.held[k] = held[k] == 1;
    }
    if (m_onViewChanged)
        m_onViewChanged();
    if (!m_state.SelfCapture && !m_state.Capturing)
        return;
    for (int k = 0; k < 4; ++k) {
        if (held[k] < m_state.JoyButtons[k])
            JoyButton(k, false);
        else if (held[k] > m_state.JoyButtons[k])
            JoyButton(k, true);
    }
    std::copy(std::begin(held), std::end(held), std::begin(m_state.JoyButtons));
}

void JoystickCapturer::NLDJoystick1Move(double x, double y)
{
    if (m_state.iCaptureJoyStick != 1)
        return;
    m_state.JoyPosX = sliderUnits(x);
    m_state.JoyPosY = sliderUnits(y);
    if (m_state.iJoyStickMove != 1) {
        m_view.picture = -1;
    } else {
        m_view.sliderX = std::clamp(m_state.JoyPosX + kSliderMax / 2, 0, kSliderMax);
        m_view.sliderY = std::clamp(m_state.JoyPosY + kSliderMax / 2, 0, kSliderMax);
        m_view.picture = directionPicture(m_state.JoyPosX, m_state.JoyPosY);
    }
    if (m_onViewChanged)
        m_onViewChanged();
}

int64_t JoystickCapturer::eventTime() const
{
    // Differences of 32-bit ticks, so that a wrap of the tick count does not
    // make times negative.
    const uint32_t now = m_platform.clock.tickCountMs();
    if (m_state.SelfCapture)
        return static_cast<uint32_t>(now - static_cast<uint32_t>(m_state.SelfStartCapturingTime));
    return static_cast<uint32_t>(now - static_cast<uint32_t>(m_state.StartCapturingTime));
}

void JoystickCapturer::JoyButton(int ButtonOrder, bool down)
{
    if (ButtonOrder < 0 || ButtonOrder > 3)
        return;
    const EventKind* kind = findEventKind(kKindNames[ButtonOrder][down ? 0 : 1]);
    if (!kind)
        return;
    const int64_t time = eventTime();
    m_state.IconNum = kind->snapshotIcon;
    m_state.EventFriendlyName = std::string(kind->name);
    ++m_state.Task;
    EventLine line;
    line.number = m_state.Task;
    line.time = decimal(time);
    line.x = decimal(m_state.JoyPosX);
    line.y = decimal(m_state.JoyPosY);
    const std::string activity = activityLine(*kind, line);
    const std::string task = taskLine(*kind, line);
    const std::string action = actionLine(*kind, line);
    const std::string number = decimal(m_state.Task);
    const bool takeShot = m_state.iJoyStickMove == 0 && m_state.iCaptureScreen != 1;

    if (m_state.SelfCapture && m_selfCapturer.target()) {
        const RecordingTarget& self = *m_selfCapturer.target();
        Capture& stores = self.capture;
        self.reportLog.appendAction(action);
        stores.appendActivityLine(activity);
        stores.appendSimulationLine(task);
        SelfAddEventsNode(stores.eventTree(),
            { .id = number,
                .time = line.time,
                .type = m_state.EventFriendlyName,
                .x = line.x,
                .y = line.y,
                .key = "-1" });
        m_state.iEventId = "event" + number;
        if (takeShot)
            SelfTakeSnapShoot(m_state, m_platform.grabber, self.bitmapList, m_state.iEventId, m_state.IconNum, 0,
                m_state.EventFriendlyName);
        m_state.SelfSnapCounter = 0;
    }
    const std::optional<RecordingTarget> global
        = m_state.Capturing && m_globalTarget ? m_globalTarget() : std::optional<RecordingTarget>();
    if (global) {
        global->reportLog.appendAction(action);
        global->capture.appendActivityLine(activity);
        global->capture.appendSimulationLine(task);
        AddEventsNode(global->capture,
            { .id = number,
                .time = line.time,
                .type = m_state.EventFriendlyName,
                .x = line.x,
                .y = line.y,
                .key = "-1" });
        m_state.iEventId = "event" + number;
        if (takeShot)
            TakeSnapShoot(m_state, m_platform.grabber, global->bitmapList, m_state.iEventId, m_state.IconNum, 0,
                m_state.EventFriendlyName);
        m_state.SnapCounter = 0;
        if (m_restartDelayShots)
            m_restartDelayShots();
    }
}

} // namespace gestalo::core
