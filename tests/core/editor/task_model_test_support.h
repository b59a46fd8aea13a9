/*
 * Helpers for the writer tests. treeFrom turns two-blank indented text into tree text and parses
 * it. testHeader and the two expected header lines give the header every test saves with, and
 * taskWithId finds a task by its first child. xmlProblem is a stricter check than pugixml alone.
 * It runs notUtf8At, then a pugixml parse and a count of root elements, then a walk for duplicate
 * attributes, then strictProblem, and it returns the first problem found.
 */
#pragma once

// Small task-model trees written as indented text, and the header every
// writer test uses.

#include "core/base/tree_text.h"
#include "core/capture/capture.h"
#include "core/capture/event_records.h"
#include "core/editor/task_model_save.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gestalo::testing_support {

// Two blanks per level stand for the TABs of the tree-text form.
inline std::unique_ptr<core::TreeNode> treeFrom(std::string_view indented)
{
    // lineStart stays true while pairs of blanks are consumed, so only leading pairs turn into
    // TABs. For example, "    id" becomes "\t\tid". A single odd blank and any blanks after the
    // first other character stay as they are.
    std::string text;
    bool lineStart = true;
    for (size_t i = 0; i < indented.size(); ++i) {
        if (lineStart && indented.substr(i, 2) == "  ") {
            text += '\t';
            ++i;
            continue;
        }
        lineStart = indented[i] == '\n';
        text += indented[i];
    }
    return core::parseTreeText(text, "test");
}

// Whole events for the two task lines of a small recorded document: a left
// press at (12, 21) at 120 ms and the key 65 typed at 300 ms.
inline void addRecordedPair(core::Capture& capture)
{
    core::AddEventsNode(
        capture, { .id = "1", .time = "120", .type = "LeftButtonDown", .x = "12", .y = "21", .key = "-1" });
    core::AddEventsNode(
        capture, { .id = "2", .time = "300", .type = "KeyDown", .description = "typed", .key = "65", .text = "1" });
}

// The task node of a task-model tree whose first child is id="<id>"; null when none is.
inline core::TreeNode* taskWithId(core::TreeNode& taskTree, const std::string& id)
{
    // Only a task's first child is checked. A task listing type before id is not found, and when
    // ids repeat, the last match wins because the walk does not stop.
    core::TreeNode* task = nullptr;
    taskTree.forEachDescendant([&](const core::TreeNode& node, int) {
        if (node.text() == "task" && node.firstChild() && node.firstChild()->text() == "id=\"" + id + "\"")
            task = const_cast<core::TreeNode*>(&node);
    });
    return task;
}

// The expected header lines show diag 22.0 written as "22" and the path cut down to "shop.usi".
inline core::TaskModelHeader testHeader()
{
    core::TaskModelHeader header;
    header.LabelID = "c1";
    header.LabelName = "Shop";
    header.LabelDescription = "desc";
    header.LabelCaptureArea = "x=\"0\" y=\"0\" w=\"800\" h=\"600\"";
    header.LabelResolution = "resw=\"1920\" resh=\"1080\"";
    header.XMLScreenDiagonal = 22.0;
    header.ActiveTaskModelpath = "/models/shop.usi";
    header.simulationHeader = "<simulation id=\"c1\" name=\"Shop\"  x=\"0\" y=\"0\" w=\"800\" h=\"600\" "
                              "description=\"desc\" resw=\"1920\" resh=\"1080\">";
    return header;
}

inline const std::string kTaskModelHeaderLine = "<taskmodel id=\"c1\" name=\"Shop\" description=\"desc\" x=\"0\" "
                                                "y=\"0\" w=\"800\" h=\"600\" resw=\"1920\" resh=\"1080\" diag=\"22\" "
                                                "path=\"shop.usi\" >";
inline const std::string kScenarioHeaderLine = "<scenario id=\"c1\" name=\"Shop\" description=\"desc\" x=\"0\" "
                                               "y=\"0\" w=\"800\" h=\"600\" resw=\"1920\" resh=\"1080\" diag=\"22\" "
                                               "path=\"shop.usi\" >";

inline std::string joined(const std::vector<std::string>& lines)
{
    // Every line, the last one included, is followed by "\n"; an empty list gives "".
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

namespace detail {

inline bool isReferenceAt(std::string_view text, size_t at)
{
    // at points at an "&". The name runs to the next ";" and must be one of the five predefined
    // names or a numeric reference.
    const size_t end = text.find(';', at);
    if (end == std::string_view::npos)
        return false;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos")
        return true;
    if (name.size() < 2 || name[0] != '#')
        return false;
    // Only a lowercase "x" marks hex, so "&#X41;" is refused while "&#x41;" gives 65 and passes.
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty())
        return false;
    unsigned long value = 0;
    for (char c : digits) {
        const bool digit = (c >= '0' && c <= '9') || (hex && ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'));
        // Checking the limit before each multiply stops the value from overflowing on long digit
        // runs.
        if (!digit || value > 0x10FFFF)
            return false;
        value = value * (hex ? 16 : 10) + unsigned(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    // A numeric reference must name a value from 1 to 0x10FFFF; "&#0;" is refused.
    return value > 0 && value <= 0x10FFFF;
}

// What pugixml lets pass but a strict reader refuses: a bare "&", a "<"
// inside an attribute value, "]]>" in text.
inline std::string strictProblem(std::string_view text)
{
    // A single pass tracks three states: text, inside a tag, and inside a quoted value. The quote
    // check comes first, so a ">" inside a value does not end the tag. Comments and CDATA get no
    // special handling.
    bool inTag = false;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '<')
                return "\"<\" in an attribute value at offset " + std::to_string(i);
            else if (c == '&' && !isReferenceAt(text, i))
                return "bare \"&\" in an attribute value at offset " + std::to_string(i);
        } else if (inTag) {
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                inTag = false;
        } else if (c == '<') {
            inTag = true;
        } else if (c == '&' && !isReferenceAt(text, i)) {
            return "bare \"&\" in text at offset " + std::to_string(i);
        } else if (text.substr(i, 3) == "]]>") {
            return "\"]]>\" in text at offset " + std::to_string(i);
        }
    }
    return {};
}

// Offset of the first byte that does not belong to well-formed UTF-8, or npos.
inline size_t notUtf8At(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        // C0 and C1 never pass as leads, since they can only start overlong forms. F5 to FF and
        // lone continuation bytes fall through to the rejecting branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // The second-byte limits narrow for E0, ED, F0 and F4. For example, E0 followed by 9F
            // is refused, while E2 82 AC passes.
            low = lead == 0xE0 ? 0xA0 : 0x80; // overlong
            high = lead == 0xED ? 0x9F : 0xBF; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80; // overlong
            high = lead == 0xF4 ? 0x8F : 0xBF; // beyond U+10FFFF
        } else if (lead >= 0x80) {
            return i;
        }
        // A sequence cut off by the end of the text is reported at its lead byte.
        if (i + length > text.size())
            return i;
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
                return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

} // namespace detail

// Empty when the text is well-formed XML in UTF-8 with one root element,
// otherwise the reason. pugixml alone is lenient about several of these.
inline std::string xmlProblem(const std::string& text)
{
    // UTF-8 is checked first, so the offset it reports refers to the raw bytes.
    if (const size_t at = detail::notUtf8At(text); at != std::string_view::npos)
        return "not UTF-8 at offset " + std::to_string(at);
    pugi::xml_document document;
    // parse_declaration keeps the declaration as a node. Only element nodes are counted, so the
    // declaration does not add to the root count.
    const pugi::xml_parse_result result
        = document.load_string(text.c_str(), pugi::parse_default | pugi::parse_declaration);
    if (!result)
        return std::string(result.description()) + " at offset " + std::to_string(result.offset);
    int roots = 0;
    for (pugi::xml_node node : document.children())
        roots += node.type() == pugi::node_element;
    if (roots != 1)
        return std::to_string(roots) + " root elements";
    // The walk goes through the tree without recursion. It descends to the first child when there
    // is one, otherwise it climbs until a node has a next sibling. It ends when the climb passes
    // the document node, whose parent is null.
    for (pugi::xml_node node = document.first_child(); node;) {
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute()) {
                if (std::string_view(a.name()) == b.name())
                    return std::string("attribute ") + a.name() + " twice in <" + node.name() + ">";
            }
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }
    // The raw-text scan runs last, once the parse has shown the structure to be sound.
    return detail::strictProblem(text);
}

} // namespace gestalo::testing_support
