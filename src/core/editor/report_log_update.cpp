#include "core/editor/report_log_update.h"

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/base/xml_text.h"
#include "core/capture/event_records.h"
#include "core/capture/report_log.h"

#include <pugixml.hpp>

#include <array>
#include <string>

namespace gestalo::core {

namespace {

struct Group {
    const char* element;
    ValidCounts ReportLogCounts::*counts;
    std::array<std::string_view, 4> kinds;
};

const std::array<Group, 6> kGroups = { {
    { "mousePress", &ReportLogCounts::mousePress, { "LeftButtonDown", "RightButtonDown", "MiddleButtonDown" } },
    { "mouseRelease", &ReportLogCounts::mouseRelease, { "LeftButtonUp", "RightButtonUp", "MiddleButtonUp" } },
    { "keyboardPress", &ReportLogCounts::keyboardPress, { "KeyDown" } },
    { "keyboardRelease", &ReportLogCounts::keyboardRelease, { "KeyUp" } },
    { "joystickBtnPress", &ReportLogCounts::joystickBtnPress,
        { "JoyPrimaryDown", "JoySecondaryDown", "JoyThirdDown", "JoyForthDown" } },
    { "joystickBtnRelease", &ReportLogCounts::joystickBtnRelease,
        { "JoyPrimaryUp", "JoySecondaryUp", "JoyThirdUp", "JoyForthUp" } },
} };

ValidCounts* groupOf(ReportLogCounts& counts, std::string_view kind)
{
    for (const Group& group : kGroups) {
        for (std::string_view k : group.kinds) {
            if (!k.empty() && k == kind)
                return &(counts.*group.counts);
        }
    }
    return nullptr;
}

std::string_view localName(const char* name)
{
    const std::string_view text(name);
    const size_t colon = text.find(':');
    return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

void setAttribute(pugi::xml_node element, const char* name, const std::string& value)
{
    pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        attribute = element.append_attribute(name);
    attribute.set_value(value.c_str());
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

} // namespace

ReportLogCounts countValidFlags(const TreeNode& eventTree)
{
    ReportLogCounts counts;
    eventTree.forEachDescendant([&counts](const TreeNode& node, int) {
        if (node.text() == "valid=\"0\"")
            counts.Valids.push_back(0);
        else if (node.text() == "valid=\"1\"")
            counts.Valids.push_back(1);
        for (TreeNode* child = node.firstChild(); child; child = child->nextSibling()) {
            const bool valid = child->text() == "valid=\"1\"";
            if (!valid && child->text() != "valid=\"0\"")
                continue;
            // The kind is the third child; a node without one has no kind to count under.
            if (node.childCount() < 3)
                continue;
            if (ValidCounts* group = groupOf(counts, attributeChildValue(node.child(2).text())))
                ++(valid ? group->valid : group->notValid);
        }
    });
    return counts;
}

std::string updatedReportLogText(std::string_view logText, const ReportLogCounts& counts, const std::string& sourceName)
{
    pugi::xml_document document;
    const unsigned options
        = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;
    const pugi::xml_parse_result result
        = document.load_buffer(logText.data(), logText.size(), options, pugi::encoding_utf8);
    if (!result) {
        // The helper's message names the line and column.
        parseXmlText(document, logText, sourceName);
        throw Error("\"" + sourceName + "\" is not well-formed XML: " + result.description() + ".");
    }

    for (pugi::xml_node child : document.document_element().children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = localName(child.name());
        if (name == "simActions") {
            size_t i = 0;
            for (pugi::xml_node action : child.children()) {
                if (action.type() != pugi::node_element)
                    continue;
                if (i >= counts.Valids.size())
                    break;
                setAttribute(action, "valid", std::to_string(counts.Valids[i++]));
            }
            continue;
        }
        for (const Group& group : kGroups) {
            if (name != group.element)
                continue;
            const ValidCounts& c = counts.*group.counts;
            const int total = c.valid + c.notValid;
            if (total == 0)
                break; // keeps "-1"
            setAttribute(child, "accuracy", formatDurationSeconds(static_cast<double>(c.valid) / total));
            setAttribute(child, "missRate", formatDurationSeconds(static_cast<double>(c.notValid) / total));
            break;
        }
    }

    StringWriter writer;
    document.save(writer, "", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    std::string out;
    out.reserve(writer.text.size() + writer.text.size() / 16);
    for (char c : writer.text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void UpDateLogFile(const std::filesystem::path& FName, const TreeNode& eventTree)
{
    const std::string text = readTextFile(FName, kMaxProjectFileBytes);
    writeFileAtomically(FName, updatedReportLogText(text, countValidFlags(eventTree), FName.string()));
}

} // namespace gestalo::core
