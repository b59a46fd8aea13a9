#include "core/editor/flag_commands.h"

#include "core/base/tree_node.h"

namespace gestalo::core {

namespace {

struct MarkRule {
    MarkCommand command;
    std::string_view name;
    int value;
    EventField box;
    std::string_view refusal;
};

constexpr std::string_view kNotText = "This is not a text input field!";
constexpr std::string_view kNotImmersive = "This is not an immersive input field!";
constexpr std::string_view kNotValidation = "This is not an validation input field!";

constexpr MarkRule kMarkRules[] = {
    { MarkCommand::MarkAsTextInput, "text", 1, EventField::Text, kNotText },
    { MarkCommand::UnmarkAsTextInput, "text", 0, EventField::Text, kNotText },
    { MarkCommand::MarkAsTextComplete, "text", 2, EventField::Text, kNotText },
    // The fail-type commands refuse silently.
    { MarkCommand::MarkAsSoftFail, "fail", 0, EventField::Fail, {} },
    { MarkCommand::MarkAsHardFail, "fail", 1, EventField::Fail, {} },
    { MarkCommand::MarkAsImmersive, "immersive", 1, EventField::Immersive, kNotImmersive },
    { MarkCommand::MarkAsNonImmersive, "immersive", 0, EventField::Immersive, kNotImmersive },
    { MarkCommand::Valid, "valid", 1, EventField::Valid, kNotValidation },
    { MarkCommand::NonValid, "valid", 0, EventField::Valid, kNotValidation },
};

std::string attributeText(std::string_view name, std::string_view value)
{
    std::string text(name);
    text += "=\"";
    text += value;
    text += '"';
    return text;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

MarkOutcome markAttribute(std::string_view nodeText, MarkCommand command)
{
    MarkOutcome outcome;
    for (const MarkRule& rule : kMarkRules) {
        if (rule.command != command)
            continue;
        outcome.box = rule.box;
        outcome.item = rule.value;
        if (startsWith(nodeText, rule.name)) {
            outcome.applies = true;
            outcome.newText = attributeText(rule.name, std::to_string(rule.value));
        } else {
            outcome.refusal = rule.refusal;
        }
        break;
    }
    return outcome;
}

std::string_view flagAttributeName(EventField field)
{
    const EventAttribute& attribute = eventAttribute(field);
    return attribute.flag ? attribute.name : std::string_view();
}

std::vector<NodeTextEdit> attributeEdits(
    const std::vector<TreeNode*>& selection, std::string_view name, std::string_view value)
{
    std::vector<NodeTextEdit> edits;
    if (name.empty())
        return edits;
    const std::string text = attributeText(name, value);
    for (TreeNode* node : selection) {
        if (!node)
            continue;
        TreeNode* event = node->text() == "event" ? node : node->parent();
        // A top-level node that is no event has only the tree's root above it.
        if (!event || !event->parent())
            continue;
        for (int i = 0; i < event->childCount(); ++i) {
            TreeNode& child = event->child(i);
            if (startsWith(child.text(), name))
                edits.push_back({ &child, text });
        }
    }
    return edits;
}

std::string clearedContent(std::string_view text)
{
    const size_t first = text.find('"');
    if (first == std::string_view::npos)
        return std::string(text);
    const size_t last = text.rfind('"');
    std::string cleared(text.substr(0, first + 1));
    cleared += text.substr(last);
    return cleared;
}

std::string typedNodeText(std::string_view typed)
{
    std::string text(typed);
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return text;
}

} // namespace gestalo::core
