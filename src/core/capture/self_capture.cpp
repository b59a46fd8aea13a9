#include "core/capture/self_capture.h"

#include "core/base/program_state.h"
#include "core/capture/event_records.h"
#include "core/capture/report_log.h"
#include "core/capture/snapshot_list.h"
#include "platform/clock.h"
#include "platform/screen_grabber.h"
#include "platform/user_dialogs.h"

#include <string_view>

namespace gestalo::core {

namespace {

struct SelfKind {
    uint32_t message;
    std::string_view name;
    int ProgramState::*switchValue;
    std::string_view activityPrefix; // empty for key kinds
};

// Self capture words its pointer lines alike for every kind, unlike the
// global recorder.
constexpr SelfKind kSelfKinds[] = {
    { self_message::kKeyDown, "KeyDown", &ProgramState::iKeyDown, {} },
    { self_message::kKeyUp, "KeyUp", &ProgramState::iKeyUp, {} },
    { self_message::kLeftButtonDown, "LeftButtonDown", &ProgramState::iLeftMouseDown, "Left Mouse Down at X pos " },
    { self_message::kLeftButtonUp, "LeftButtonUp", &ProgramState::iLeftMouseUp, "Left Mouse Up at X pos " },
    { self_message::kRightButtonDown, "RightButtonDown", &ProgramState::iRightMouseDown, "Right Mouse Down at X pos " },
    { self_message::kRightButtonUp, "RightButtonUp", &ProgramState::iRightMouseUp, "Right Mouse Up at X pos " },
    { self_message::kMiddleButtonDown, "MiddleButtonDown", &ProgramState::iMiddleMouseDown,
        "Middle Mouse Down at X pos " },
    { self_message::kMiddleButtonUp, "MiddleButtonUp", &ProgramState::iMiddleMouseUp, "Middle Mouse Up at X pos " },
    { self_message::kMouseMove, "MouseMove", &ProgramState::iMouseMove, "Mouse position at X pos " },
};

const SelfKind* findSelfKind(uint32_t message)
{
    for (const SelfKind& kind : kSelfKinds)
        if (kind.message == message)
            return &kind;
    return nullptr;
}

} // namespace

SelfCapturer::SelfCapturer(ProgramState& state, TrayIcon& tray, SelfCapturePlatform platform)
    : m_state(state)
    , m_tray(tray)
    , m_platform(platform)
{
}

int64_t SelfCapturer::eventTime()
{
    return static_cast<uint32_t>(
        m_platform.clock.tickCountMs() - static_cast<uint32_t>(m_state.SelfStartCapturingTime));
}

bool SelfCapturer::beginSelfCapture(const Rect& mainWindow, RecordingTarget target)
{
    if (m_state.SelfCapture) {
        m_platform.dialogs.showMessage("Self-Capturer already running!");
        return false;
    }
    m_target.emplace(target);
    m_state.SelfCapture = true;
    m_state.SelfStartCapturingTime = m_platform.clock.tickCountMs();
    Capture& stores = target.capture;
    stores.clearSimulation();
    stores.clearActivity();
    stores.clearEventTree();
    // Joystick actions of the self capture are logged here, never in another capture's log.
    target.reportLog.open(currentLocalDateTime());
    const platform::Size screen = m_platform.grabber.screenSize();
    stores.appendSimulationLine("<simulation id=\"" + decimal(m_platform.clock.tickCountMs())
        + "\" name=\"SelfCapture\" x=\"" + decimal(mainWindow.Left) + "\" y=\"" + decimal(mainWindow.Top) + "\" w=\""
        + decimal(mainWindow.width()) + "\" h=\"" + decimal(mainWindow.height())
        + "\" description=\"Capture user activity in Gestalo-GUI\" resw=\"" + decimal(screen.width) + "\" resh=\""
        + decimal(screen.height) + "\" >");
    m_tray.setImageList(TrayImageList::ImageListTrayIconSelf);
    m_tray.setVisible(true);
    m_state.SelfTask = -1;
    return true;
}

void SelfCapturer::SelfApplicationEventsMessage(const SelfMessage& message)
{
    if (!m_state.SelfCapture || !m_target)
        return;
    Capture& stores = m_target->capture;
    stores.appendActivityLine(decimal(message.message));
    const SelfKind* kind = findSelfKind(message.message);
    if (!kind || m_state.*kind->switchValue != 1)
        return;
    const EventKind* eventKind = findEventKind(kind->name);
    m_state.IconNum = eventKind ? eventKind->snapshotIcon : 0;
    m_state.EventFriendlyName = std::string(kind->name);
    ++m_state.SelfTask;
    const std::string number = decimal(m_state.SelfTask);
    const std::string time = decimal(eventTime());
    const bool isKey = kind->activityPrefix.empty();
    const std::string x = decimal(isKey ? m_state.PreviousX : message.x);
    const std::string y = decimal(isKey ? m_state.PreviousY : message.y);
    const std::string head
        = "<task id=\"task" + number + "\" time=\"" + time + "\" event=\"" + m_state.EventFriendlyName;
    if (isKey) {
        const std::string key = decimal(message.keyChar);
        stores.appendActivityLine(
            std::string(message.message == self_message::kKeyDown ? "Key down, that corresponds to char: "
                                                                  : "Key up, that corresponds to char: ")
            + key + " at time:" + time);
        stores.appendSimulationLine(head + "\" key=\"" + key + "\" before=\"\" after=\"\" />");
        SelfAddEventsNode(stores.eventTree(),
            { .id = number, .time = time, .type = m_state.EventFriendlyName, .x = x, .y = y, .key = key });
    } else {
        stores.appendActivityLine(std::string(kind->activityPrefix) + x + " and Y pos " + y + " at time:" + time);
        stores.appendSimulationLine(head + "\" x=\"" + x + "\" y=\"" + y + "\" before=\"\" after=\"\" />");
        SelfAddEventsNode(stores.eventTree(),
            { .id = number, .time = time, .type = m_state.EventFriendlyName, .x = x, .y = y, .key = "-1" });
        m_state.PreviousX = message.x;
        m_state.PreviousY = message.y;
    }
    m_state.iEventId = "event" + number;
    if (m_state.iMouseMove == 0 && m_state.iCaptureScreen != 1)
        SelfTakeSnapShoot(m_state, m_platform.grabber, m_target->bitmapList, m_state.iEventId, m_state.IconNum, 0,
            m_state.EventFriendlyName);
    m_state.SelfSnapCounter = 0;
}

void SelfCapturer::stop()
{
    if (m_state.SelfCapture && m_target && !m_target->reportLog.lines().empty())
        m_target->reportLog.close(currentLocalDateTime(), eventTime());
    m_state.SelfCapture = false;
    // A global recording still running keeps its icon.
    if (!m_state.Capturing)
        m_tray.setVisible(false);
}

bool SelfCapturer::pauseSelfCapture()
{
    if (!m_state.SelfCapture) {
        m_platform.dialogs.showMessage("Self Capturer is not running. Nothing to stop!");
        return false;
    }
    stop();
    return true;
}

void SelfCapturer::stopLocalHook() { stop(); }

} // namespace gestalo::core
