#pragma once

// The records every recorder writes for one event: the event node with its
// attribute children, the activity line, the task line of the simulation
// document and the action line of the report log. The texts are file formats
// read by other programs, so every blank and spelling below is deliberate.

#include "core/base/program_state.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gestalo::core {

class Capture;
class TreeNode;

enum class EventSource { Mouse, Keyboard, Joystick, OutOfArea };

// What an event contributes to the report log's action lines.
enum class ReportAction {
    None,
    MousePress,
    MouseRelease,
    MouseMove,
    KeyPress,
    KeyRelease,
    JoystickBtnPress,
    JoystickBtnRelease
};

struct EventKind {
    std::string_view name; // type value of the node, EventFriendlyName
    EventSource source;
    uint32_t message; // hook message that produces it, 0 for none
    int treeIcon; // icon of the event node (0 for OutOfArea, which has none)
    int snapshotIcon; // IconNum, -1 when the kind takes no screenshot
    ReportAction action;
    std::string_view button; // "left"/"right"/"middle" or "1".."4"; empty otherwise
    std::string_view taskEvent; // event value of the task line
    std::string_view activityPrefix;
    std::string_view activityMiddle; // between the two values; empty for key kinds
};

// All 18 kinds, recorder kinds first in the order of the kinds table.
std::span<const EventKind> eventKinds();
// nullptr for an unknown name (case-sensitive).
const EventKind* findEventKind(std::string_view name);
const EventKind* findEventKindByMessage(uint32_t message);
const EventKind& outOfAreaKind();

// Tree icon of a kind name, 0 when the name is not a kind.
int eventTreeIcon(std::string_view kindName);

constexpr int kIconEmptyAttribute = 8;
constexpr int kIconFilledAttribute = 18;
constexpr int kIconF10Snapshot = 20;
constexpr int kAttributeChildCount = 17;

// Decimal text of an integer, independent of the locale.
std::string decimal(int64_t value);

// Values one event shows in its lines, as the texts to write.
struct EventLine {
    int number = 0; // Task
    std::string time; // event time in ms
    std::string x; // mouse: pointer x; joystick: stick x; out of area: first event parameter
    std::string y; // likewise for y / second parameter
    std::string charCode; // key kinds: character code shown in the activity and task lines
    std::string keyValue; // key kinds: key value of the action line ("-1" when the key parameter is not above 0)
};

// Activity and task line; for outOfAreaKind() these are the out-of-area lines.
std::string activityLine(const EventKind& kind, const EventLine& e);
std::string taskLine(const EventKind& kind, const EventLine& e);
// Report-log action line; empty for OutOfArea, which has none of its own.
std::string actionLine(const EventKind& kind, const EventLine& e);

// First line of the simulation document; w and h are Right - Left and Bottom - Top.
std::string simulationHeaderLine(std::string_view id, std::string_view name, const Rect& area,
    std::string_view description, int64_t screenWidth, int64_t screenHeight);
inline constexpr std::string_view kSimulationClosingLine = "</simulation>";

// Appends an event node with its 17 attribute children to the capture's
// event tree and tells the capture's listeners. A key kind with an empty
// echar adds nothing (nullptr).
TreeNode* AddEventsNode(Capture& capture, const std::string& eevent, const std::string& eid, const std::string& etime,
    const std::string& etype, const std::string& ex, const std::string& ey, const std::string& echar,
    const std::string& etext, const std::string& efail, const std::string& eimmersive, const std::string& evalid,
    const std::string& edescription);

// The same into a plain tree and without the description child (16 children).
TreeNode* SelfAddEventsNode(TreeNode& root, const std::string& eevent, const std::string& eid, const std::string& etime,
    const std::string& etype, const std::string& ex, const std::string& ey, const std::string& echar,
    const std::string& etext, const std::string& efail, const std::string& eimmersive, const std::string& evalid);

// The value of an attribute child's text name="value": after its first double
// quote (from the start when it has none), without its last character.
std::string_view attributeChildValue(std::string_view text);

// Value of the attribute child whose text starts with the two characters of
// prop; only two-letter names can match. Later matches win; empty when none.
std::string ExtractValueFromTTreeNode(const TreeNode& node, std::string_view prop);

// The event node as one XML element: "<event " + " " + child ... + "/>".
std::string TakeString(const TreeNode& node);

} // namespace gestalo::core
