#include "core/editor/event_caption.h"

#include "core/editor/event_tree_rules.h"
#include "core/editor/tree_node.h"

#include <optional>

namespace gestalo::core {

namespace {

std::string keyText(const std::string& code)
{
    const int value = flagItemIndex(code);
    if (value <= 0)
        return {}; // -1 for no key, 0 for a key without a character
    // Printable ASCII and Latin-1 as the character; control codes by number.
    if ((value >= 32 && value < 127) || (value >= 160 && value <= 255))
        return std::string("'") + static_cast<char>(value) + "'";
    return "#" + code;
}

} // namespace

std::string eventCaption(const TreeNode& node)
{
    if (node.text() != "event")
        return node.text();
    std::optional<std::string> id, type, x, y, key;
    for (const auto& [field, value] : eventFieldValues(node)) {
        switch (field) {
        case EventField::Id:
            id = value;
            break;
        case EventField::Type:
            type = value;
            break;
        case EventField::X:
            x = value;
            break;
        case EventField::Y:
            y = value;
            break;
        case EventField::Key:
            key = value;
            break;
        default:
            break;
        }
    }
    if (!type || type->empty())
        return node.text();

    std::string caption;
    if (id) {
        caption = id->rfind("event", 0) == 0 ? id->substr(5) : *id;
        if (!caption.empty())
            caption += ' ';
    }
    caption += *type;
    if (x && y && !x->empty() && !y->empty())
        caption += " (" + *x + ", " + *y + ")";
    if (key) {
        if (const std::string shown = keyText(*key); !shown.empty())
            caption += ' ' + shown;
    }
    return caption;
}

} // namespace gestalo::core
