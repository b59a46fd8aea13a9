#include "core/capture/event_records.h"

#include "core/base/tree_node.h"
#include "core/base/xml_text.h"
#include "core/capture/capture.h"

#include <array>
#include <charconv>
#include <cstring>
#include <memory>

namespace gestalo::core {

namespace {

using S = EventSource;
using A = ReportAction;

constexpr std::string_view kMouseDownPos = " and Y pos ";
constexpr std::string_view kJoyMiddle = ", JY:";

// clang-format off
constexpr std::array<EventKind, 18> kKinds{{
    {"LeftButtonDown",   S::Mouse,     513, 0,  10, A::MousePress,         "left",   "LeftButtonDown",   "Left Mouse Down at X pos ",   kMouseDownPos},
    {"LeftButtonUp",     S::Mouse,     514, 1,  11, A::MouseRelease,       "left",   "LeftButtonUp",     "Left Mouse Up at pos X:",     " and Y:"},
    {"RightButtonDown",  S::Mouse,     516, 2,  12, A::MousePress,         "right",  "RightButtonDown",  "Right Mouse Down at X pos ",  kMouseDownPos},
    {"RightButtonUp",    S::Mouse,     517, 3,  13, A::MouseRelease,       "right",  "RightButtonUp",    "Right Mouse Up at X pos ",    kMouseDownPos},
    {"MiddleButtonDown", S::Mouse,     519, 4,  14, A::MousePress,         "middle", "MiddleButtonDown", "Middle Mouse Down at X:",     " and Y: "},
    {"MiddleButtonUp",   S::Mouse,     520, 5,  15, A::MouseRelease,       "middle", "MiddleButtonUp",   "Middle Mouse Up at X:",       " and Y: "},
    {"KeyDown",          S::Keyboard,  256, 6,  16, A::KeyPress,           "",       "KeyDown",          "Key down, that corresponds to char: ", ""},
    {"KeyUp",            S::Keyboard,  257, 7,  17, A::KeyRelease,         "",       "KeyUp",            "Key up, that corresponds to char: ",   ""},
    {"MouseMove",        S::Mouse,     512, 9,  19, A::MouseMove,          "",       "MouseMove",        "Mouse Position at X:",        " and Y: "},
    {"OutOfArea",        S::OutOfArea, 0,   0,  -1, A::None,               "",       "OOA",              "Out Of Area at X:",           " and Y: "},
    {"JoyPrimaryDown",   S::Joystick,  0,   29, 21, A::JoystickBtnPress,   "1",      "JoyPrimaryDown",   "Joystick primary button down at JX: ",   kJoyMiddle},
    {"JoyPrimaryUp",     S::Joystick,  0,   30, 22, A::JoystickBtnRelease, "1",      "JoyPrimaryUp",     "Joystick primary button up at JX: ",     kJoyMiddle},
    {"JoySecondaryDown", S::Joystick,  0,   31, 23, A::JoystickBtnPress,   "2",      "JoySecondaryDown", "Joystick secondary button down at JX: ", kJoyMiddle},
    {"JoySecondaryUp",   S::Joystick,  0,   32, 24, A::JoystickBtnRelease, "2",      "JoySecondaryUp",   "Joystick secondary button up at JX: ",   kJoyMiddle},
    {"JoyThirdDown",     S::Joystick,  0,   33, 25, A::JoystickBtnPress,   "3",      "JoyThirdDown",     "Joystick third button down at JX: ",     kJoyMiddle},
    {"JoyThirdUp",       S::Joystick,  0,   34, 26, A::JoystickBtnRelease, "3",      "JoyThirdUp",       "Joystick third button up at JX: ",       kJoyMiddle},
    {"JoyForthDown",     S::Joystick,  0,   35, 27, A::JoystickBtnPress,   "4",      "JoyForthDown",     "Joystick forth button down at JX: ",     kJoyMiddle},
    {"JoyForthUp",       S::Joystick,  0,   36, 28, A::JoystickBtnRelease, "4",      "JoyForthUp",       "Joystick forth button up at JX: ",       kJoyMiddle},
}};
// clang-format on

constexpr size_t kOutOfAreaIndex = 9;

std::string_view actionType(ReportAction action)
{
    switch (action) {
    case A::MousePress:
        return "mousePress";
    case A::MouseRelease:
        return "mouseRelease";
    case A::MouseMove:
        return "MouseMove";
    case A::KeyPress:
        return "keyPress";
    case A::KeyRelease:
        return "keyRelease";
    case A::JoystickBtnPress:
        return "joystickBtnPress";
    case A::JoystickBtnRelease:
        return "joystickBtnRelease";
    case A::None:
        break;
    }
    return {};
}

// Concatenation without the temporaries of operator+ chains; these run in
// the input path of the whole desktop.
std::string join(std::initializer_list<std::string_view> parts)
{
    size_t size = 0;
    for (auto p : parts)
        size += p.size();
    std::string out;
    out.reserve(size);
    for (auto p : parts)
        out.append(p);
    return out;
}

int valueIcon(const std::string& value) { return value.empty() ? kIconEmptyAttribute : kIconFilledAttribute; }

void addAttribute(TreeNode& node, std::string_view name, const std::string& value)
{
    node.addChild(join({ name, "=\"", value, "\"" }), valueIcon(value));
}

const std::string* valueOf(const EventValues& values, EventField field)
{
    switch (field) {
    case EventField::Id:
        return &values.id;
    case EventField::Time:
        return &values.time;
    case EventField::Type:
        return &values.type;
    case EventField::Description:
        return &values.description;
    case EventField::X:
        return &values.x;
    case EventField::Y:
        return &values.y;
    case EventField::Key:
        return &values.key;
    case EventField::Text:
        return &values.text;
    case EventField::Fail:
        return &values.fail;
    case EventField::Immersive:
        return &values.immersive;
    case EventField::Valid:
        return &values.valid;
    default:
        return nullptr; // images and hot area: empty at first
    }
}

enum class DescriptionChild { With, Without };

std::unique_ptr<TreeNode> makeEventNode(const EventValues& values, DescriptionChild description)
{
    if ((values.type == "KeyDown" || values.type == "KeyUp") && values.key.empty())
        return nullptr;

    auto node = std::make_unique<TreeNode>("event", eventTreeIcon(values.type));
    node->reserveChildren(kAttributeChildCount);
    for (const EventAttribute& attribute : kEventAttributes) {
        if (attribute.field == EventField::Description && description == DescriptionChild::Without)
            continue;
        const std::string* value = valueOf(values, attribute.field);
        if (!value)
            node->addChild(join({ attribute.name, "=\"\"" }), kIconEmptyAttribute);
        else if (attribute.field == EventField::Id)
            node->addChild(join({ "id=\"event", *value, "\"" }), valueIcon(*value));
        else if (attribute.field == EventField::Key && value->empty())
            addAttribute(*node, attribute.name, "-1");
        else
            addAttribute(*node, attribute.name, *value);
    }
    return node;
}

} // namespace

std::span<const EventKind> eventKinds() { return kKinds; }

const EventKind* findEventKind(std::string_view name)
{
    for (const EventKind& k : kKinds) {
        if (k.name == name)
            return &k;
    }
    return nullptr;
}

const EventKind* findEventKindByMessage(uint32_t message)
{
    if (message == 0)
        return nullptr;
    for (const EventKind& k : kKinds) {
        if (k.message == message)
            return &k;
    }
    return nullptr;
}

const EventKind& outOfAreaKind() { return kKinds[kOutOfAreaIndex]; }

int eventTreeIcon(std::string_view kindName)
{
    const EventKind* kind = findEventKind(kindName);
    return kind ? kind->treeIcon : 0;
}

std::string decimal(int64_t value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string activityLine(const EventKind& kind, const EventLine& e)
{
    if (kind.source == EventSource::Keyboard)
        return join({ kind.activityPrefix, e.charCode, " at time:", e.time });
    return join({ kind.activityPrefix, e.x, kind.activityMiddle, e.y, " at time:", e.time });
}

std::string taskLine(const EventKind& kind, const EventLine& e)
{
    const std::string n = decimal(e.number);
    if (kind.source == EventSource::Keyboard) {
        return join({ "<task id=\"task", n, "\" time=\"", e.time, "\" event=\"", kind.taskEvent, "\" key=\"",
            e.charCode, "\" before=\"\" after=\"\" />" });
    }
    return join({ "<task id=\"task", n, "\" time=\"", e.time, "\" event=\"", kind.taskEvent, "\" x=\"", e.x, "\" y=\"",
        e.y, "\" before=\"\" after=\"\" />" });
}

std::string actionLine(const EventKind& kind, const EventLine& e)
{
    const std::string n = decimal(e.number);
    const std::string_view type = actionType(kind.action);
    switch (kind.action) {
    case A::MousePress:
    case A::MouseRelease:
        return join({ "<action id=\"event", n, "\" type=\"", type, "\" time=\"", e.time,
            "\" valid=\"1\" fail=\"0\" immersive=\"0\" text=\"0\" x=\"", e.x, "\" y=\"", e.y, "\" button=\"",
            kind.button, "\" />" });
    case A::MouseMove:
        return join({ "<action id=\"event", n, "\" type=\"", type, "\" time=\"", e.time, "\" immersive=\"0\" x=\"", e.x,
            "\" y=\"", e.y, "\"/>" });
    case A::KeyPress:
    case A::KeyRelease:
        return join({ "<action id=\"event", n, "\" type=\"", type, "\" time=\"", e.time,
            "\" valid=\"1\" fail=\"0\" immersive=\"0\" text=\"1\" key=\"", e.keyValue, "\"/>" });
    case A::JoystickBtnPress:
    case A::JoystickBtnRelease:
        return join({ "<action id=\"event", n, "\" type=\"", type, "\" time=\"", e.time,
            "\" valid=\"1\" fail=\"0\" immersive=\"0\" text=\"0\" button=\"", kind.button, "\"/>" });
    case A::None:
        break;
    }
    return {};
}

std::string simulationHeaderLine(std::string_view id, std::string_view name, const Rect& area,
    std::string_view description, int64_t screenWidth, int64_t screenHeight)
{
    // The captions are typed by the operator: "&" or a quote in them must not
    // make the project unreadable.
    return join({ "<simulation id=\"", xmlAttributeValue(id), "\" name=\"", xmlAttributeValue(name), "\"  x=\"",
        decimal(area.Left), "\" y=\"", decimal(area.Top), "\" w=\"", decimal(area.width()), "\" h=\"",
        decimal(area.height()), "\" description=\"", xmlAttributeValue(description), "\" resw=\"", decimal(screenWidth),
        "\" resh=\"", decimal(screenHeight), "\">" });
}

const EventAttribute& eventAttribute(EventField field)
{
    for (const EventAttribute& attribute : kEventAttributes)
        if (attribute.field == field)
            return attribute;
    return kEventAttributes[0];
}

TreeNode* AddEventsNode(Capture& capture, const EventValues& values)
{
    auto node = makeEventNode(values, DescriptionChild::With);
    return node ? &capture.appendEventNode(std::move(node)) : nullptr;
}

TreeNode* SelfAddEventsNode(TreeNode& root, const EventValues& values)
{
    auto node = makeEventNode(values, DescriptionChild::Without);
    return node ? &root.addChild(std::move(node)) : nullptr;
}

std::string ExtractValueFromTTreeNode(const TreeNode& node, std::string_view prop)
{
    std::string result;
    for (int i = 0; i < node.childCount(); ++i) {
        const std::string& text = node.child(i).text();
        if (std::string_view(text).substr(0, 2) != prop)
            continue;
        result = attributeChildValue(text);
    }
    return result;
}

std::string_view attributeChildValue(std::string_view text)
{
    const size_t quote = text.find('"');
    const size_t first = quote == std::string_view::npos ? 0 : quote + 1;
    const size_t end = text.empty() ? 0 : text.size() - 1;
    return first < end ? text.substr(first, end - first) : std::string_view();
}

std::string TakeString(const TreeNode& node)
{
    std::string s = node.text() == "event" ? "<event " : "";
    for (int i = 0; i < node.childCount(); ++i) {
        s += ' ';
        s += node.child(i).text();
    }
    s += "/>";
    return s;
}

} // namespace gestalo::core
