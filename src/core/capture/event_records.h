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

// The attribute children of an event node.
enum class EventField {
    Id,
    Time,
    Type,
    Description,
    X,
    Y,
    Key,
    Text,
    Before,
    After,
    X1,
    Y1,
    X2,
    Y2,
    Fail,
    Immersive,
    Valid
};

struct EventAttribute {
    EventField field;
    std::string_view name;
    // Set from the editor's flag menus and shown in its flag boxes.
    bool flag = false;
};

// Every attribute child of an event node, in its order in the tree and in
// the files; the recorders, the tree rules and the fields panel all read it,
// so a new attribute is one row.
inline constexpr EventAttribute kEventAttributes[] = {
    { EventField::Id, "id" },
    { EventField::Time, "time" },
    { EventField::Type, "type" },
    { EventField::Description, "description" },
    { EventField::X, "x" },
    { EventField::Y, "y" },
    { EventField::Key, "key" },
    { EventField::Text, "text", true },
    { EventField::Before, "before" },
    { EventField::After, "after" },
    { EventField::X1, "x1" },
    { EventField::Y1, "y1" },
    { EventField::X2, "x2" },
    { EventField::Y2, "y2" },
    { EventField::Fail, "fail", true },
    { EventField::Immersive, "immersive", true },
    { EventField::Valid, "valid", true },
};

const EventAttribute& eventAttribute(EventField field);

// What a recorder knows of a new event; its images and hot area start empty.
struct EventValues {
    std::string id; // the number; the child reads "event" + id
    std::string time;
    std::string type;
    std::string description = " ";
    std::string x;
    std::string y;
    std::string key; // "-1" when empty; a key kind without one adds no event
    std::string text = "0";
    std::string fail = "0";
    std::string immersive = "0";
    std::string valid = "1";
};

// Appends an event node with its 17 attribute children to the capture's
// event tree and tells the capture's listeners. A key kind with an empty
// key adds nothing (nullptr).
TreeNode* AddEventsNode(Capture& capture, const EventValues& values);

// The same into a plain tree and without the description child (16 children).
TreeNode* SelfAddEventsNode(TreeNode& root, const EventValues& values);

// The value of an attribute child's text name="value": after its first double
// quote (from the start when it has none), without its last character.
std::string_view attributeChildValue(std::string_view text);

// Value of the attribute child whose text starts with the two characters of
// prop; only two-letter names can match. Later matches win; empty when none.
std::string ExtractValueFromTTreeNode(const TreeNode& node, std::string_view prop);

// The event node as one XML element: "<event " + " " + child ... + "/>".
std::string TakeString(const TreeNode& node);

} // namespace gestalo::core
