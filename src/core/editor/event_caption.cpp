#include "core/editor/event_caption.h"

#include "core/base/tree_node.h"
#include "core/editor/event_tree_rules.h"

#include <cctype>
#include <memory>
#include <optional>
#include <string_view>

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

// The value of a name="value" text when it has that name.
std::optional<std::string> attributeValue(const std::string& text, std::string_view name)
{
    if (text.size() < name.size() + 3 || text.compare(0, name.size(), name) != 0 || text[name.size()] != '='
        || text[name.size() + 1] != '"' || text.back() != '"')
        return std::nullopt;
    return text.substr(name.size() + 2, text.size() - name.size() - 3);
}

bool isNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The attribute texts of a mapped event line "<event  id=\"event3\" … />", cut
// where a blank is followed by a name and ="; a value holding such a
// sequence itself is cut there too, which only the caption sees.
std::unique_ptr<TreeNode> eventFromLine(std::string_view line)
{
    constexpr std::string_view open = "<event ";
    constexpr std::string_view close = "/>";
    if (line.substr(0, open.size()) != open)
        return nullptr;
    line.remove_prefix(open.size());
    if (line.size() >= close.size() && line.substr(line.size() - close.size()) == close)
        line.remove_suffix(close.size());
    auto event = std::make_unique<TreeNode>("event");
    size_t start = std::string_view::npos;
    for (size_t i = 0; i <= line.size(); ++i) {
        bool startsAttribute = false;
        if (i < line.size() && (i == 0 || line[i - 1] == ' ') && isNameCharacter(line[i])) {
            size_t j = i;
            while (j < line.size() && isNameCharacter(line[j]))
                ++j;
            startsAttribute = j + 1 < line.size() && line[j] == '=' && line[j + 1] == '"';
        }
        if (i == line.size() || startsAttribute) {
            if (start != std::string_view::npos) {
                std::string_view piece = line.substr(start, i - start);
                while (!piece.empty() && piece.back() == ' ')
                    piece.remove_suffix(1);
                event->addChild(std::string(piece));
            }
            start = i;
        }
    }
    return event;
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

std::string taskTreeCaption(const TreeNode& node)
{
    const std::string& text = node.text();
    if (text == "task") {
        for (int i = 0; i < node.childCount(); ++i)
            if (std::optional<std::string> name = attributeValue(node.child(i).text(), "name"))
                return "task: " + *name;
        return text;
    }
    if (text == "event")
        return eventCaption(node);
    if (const std::unique_ptr<TreeNode> event = eventFromLine(text)) {
        const std::string caption = eventCaption(*event);
        return caption == "event" ? text : caption;
    }
    return text;
}

} // namespace gestalo::core
