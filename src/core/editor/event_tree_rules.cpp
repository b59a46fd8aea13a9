#include "core/editor/event_tree_rules.h"

#include "core/base/number_text.h"
#include "core/base/program_state.h"
#include "core/base/tree_node.h"
#include "core/capture/capture.h"
#include "core/capture/event_records.h"

#include <charconv>
#include <optional>

namespace gestalo::core {

const std::vector<KindIcons>& kindIconTable()
{
    static const std::vector<KindIcons> table {
        { "LeftButtonDown", 0, 10 },
        { "LeftButtonUp", 1, 11 },
        { "RightButtonDown", 2, 12 },
        { "RightButtonUp", 3, 13 },
        { "MiddleButtonDown", 4, 14 },
        { "MiddleButtonUp", 5, 15 },
        { "KeyDown", 6, 16 },
        { "KeyUp", 7, 17 },
        { "MouseMove", 9, 19 },
        { "JoyPrimaryDown", 29, 21 },
        { "JoyPrimaryUp", 30, 22 },
        { "JoySecondaryDown", 31, 23 },
        { "JoySecondaryUp", 32, 24 },
        { "JoyThirdDown", 33, 25 },
        { "JoyThirdUp", 34, 26 },
        { "JoyForthDown", 35, 27 },
        { "JoyForthUp", 36, 28 },
    };
    return table;
}

const KindIcons* findKindIcons(std::string_view kind)
{
    for (const KindIcons& k : kindIconTable()) {
        if (k.kind == kind)
            return &k;
    }
    return nullptr;
}

bool IsNodeEmpty(const TreeNode& node)
{
    const std::string& text = node.text();
    const size_t quote = text.find('"');
    return quote != std::string::npos && text.size() - quote > 2;
}

bool CheckNode(const TreeNode& node)
{
    for (int i = 0; i < node.childCount(); ++i) {
        if (!IsNodeEmpty(node.child(i)))
            return false;
    }
    return true;
}

namespace {

// The kind named by a text of the form type="K", or nullptr.
const KindIcons* typeAttributeKind(std::string_view text)
{
    constexpr std::string_view prefix = "type=\"";
    if (text.size() < prefix.size() + 1 || text.substr(0, prefix.size()) != prefix || text.back() != '"')
        return nullptr;
    return findKindIcons(text.substr(prefix.size(), text.size() - prefix.size() - 1));
}

} // namespace

void UpDateTreeViewIcons(TreeNode& root)
{
    for (TreeNode* node = root.firstChild(); node; node = node->nextPreOrder(&root)) {
        if (node->text() == "event")
            continue;
        SetNodeIndex(*node, IsNodeEmpty(*node) ? kIconFilledAttribute : kIconEmptyAttribute);
        TreeNode* parent = node->parent();
        if (parent == &root)
            continue;
        if (const KindIcons* kind = typeAttributeKind(node->text()))
            SetNodeIndex(*parent, CheckNode(*parent) ? kind->complete : kind->incomplete);
    }
}

int GetNumberOfNodesFromRoot(const TreeNode& root) { return root.childCount(); }

int GetNodePosition(const TreeNode* node, const TreeNode& root)
{
    if (!node || node->parent() != &root)
        return -1;
    return node->index() + 1;
}

std::string numberingText(const TreeNode* selected, const TreeNode& root)
{
    const int count = GetNumberOfNodesFromRoot(root);
    if (count == 0)
        return "/";
    return decimal(GetNodePosition(selected, root)) + " / " + decimal(count);
}

NavigationStep navigate(const TreeNode& root, TreeNode* selected, Direction direction)
{
    NavigationStep step;
    step.selected = selected ? selected : root.firstChild();
    if (!step.selected)
        return step;
    TreeNode* sibling = direction == Direction::Next ? step.selected->nextSibling() : step.selected->previousSibling();
    if (sibling) {
        step.selected = sibling;
        step.moved = true;
    }
    return step;
}

bool isFlagField(EventField field) { return eventAttribute(field).flag; }

std::vector<std::pair<EventField, std::string>> eventFieldValues(const TreeNode& node)
{
    std::vector<std::pair<EventField, std::string>> values;
    if (node.text() != "event")
        return values;
    for (int i = 0; i < node.childCount(); ++i) {
        const std::string_view text = node.child(i).text();
        for (const EventAttribute& attribute : kEventAttributes) {
            const std::string_view name = attribute.name;
            if (text.size() <= name.size() || text.substr(0, name.size()) != name || text[name.size()] != '=')
                continue;
            // Skip the name, "=" and the opening quote; drop the closing quote.
            const size_t first = name.size() + 2;
            const size_t end = text.size() - 1;
            values.emplace_back(
                attribute.field, first < end ? std::string(text.substr(first, end - first)) : std::string());
            break;
        }
    }
    return values;
}

int flagItemIndex(std::string_view value) { return parseInt32(value).value_or(-1); }

namespace {

// The attributes of a start tag, name and raw value, in order; empty when
// the text is no start tag of simple attributes.
std::vector<std::pair<std::string_view, std::string_view>> startTagAttributes(std::string_view tag)
{
    std::vector<std::pair<std::string_view, std::string_view>> attributes;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    if (tag.empty() || tag.front() != '<')
        return {};
    size_t at = 1;
    while (at < tag.size() && !isSpace(tag[at]) && tag[at] != '>' && tag[at] != '/')
        ++at;
    for (;;) {
        while (at < tag.size() && isSpace(tag[at]))
            ++at;
        if (at >= tag.size() || tag[at] == '>' || tag[at] == '/')
            return attributes;
        const size_t nameStart = at;
        while (at < tag.size() && tag[at] != '=' && !isSpace(tag[at]) && tag[at] != '>')
            ++at;
        const std::string_view name = tag.substr(nameStart, at - nameStart);
        if (at + 1 >= tag.size() || tag[at] != '=' || (tag[at + 1] != '"' && tag[at + 1] != '\''))
            return {};
        const char quote = tag[at + 1];
        const size_t valueStart = at + 2;
        const size_t valueEnd = tag.find(quote, valueStart);
        if (valueEnd == std::string_view::npos)
            return {};
        attributes.emplace_back(name, tag.substr(valueStart, valueEnd - valueStart));
        at = valueEnd + 1;
    }
}

std::optional<int64_t> integerAttribute(
    const std::vector<std::pair<std::string_view, std::string_view>>& attributes, std::string_view name)
{
    for (const auto& [key, value] : attributes) {
        if (key != name)
            continue;
        return parseInt32(value);
    }
    return std::nullopt;
}

struct HeaderGeometry {
    Rect area;
    int64_t resw = 0;
    int64_t resh = 0;
};

// The capture area and resolution a header line records, when it records
// all six as integers.
std::optional<HeaderGeometry> headerGeometry(std::string_view line)
{
    const auto area = headerCaptureArea(line);
    const auto attributes = startTagAttributes(line);
    const auto resw = integerAttribute(attributes, "resw");
    const auto resh = integerAttribute(attributes, "resh");
    if (!area || !resw || !resh)
        return std::nullopt;
    return HeaderGeometry { *area, *resw, *resh };
}

} // namespace

std::optional<Rect> headerCaptureArea(std::string_view line)
{
    const auto attributes = startTagAttributes(line);
    const auto x = integerAttribute(attributes, "x");
    const auto y = integerAttribute(attributes, "y");
    const auto w = integerAttribute(attributes, "w");
    const auto h = integerAttribute(attributes, "h");
    if (!x || !y || !w || !h)
        return std::nullopt;
    return Rect { *x, *y, *x + *w, *y + *h };
}

bool UpDateXMLHeader(Capture& capture, const ProgramState& state, int64_t screenWidth, int64_t screenHeight)
{
    if (capture.simulationLines().empty())
        return false;
    std::vector<std::string> lines = capture.simulationLines();
    // The area and resolution belong to the recording: an opened project
    // keeps its own, whatever the program's area and screen are now.
    const HeaderGeometry geometry
        = headerGeometry(lines[0]).value_or(HeaderGeometry { state.RecordAreaRect, screenWidth, screenHeight });
    lines[0] = simulationHeaderLine(
        capture.LabelID, capture.LabelName, geometry.area, capture.LabelDescription, geometry.resw, geometry.resh);
    capture.setSimulationLines(std::move(lines));
    return true;
}

} // namespace gestalo::core
