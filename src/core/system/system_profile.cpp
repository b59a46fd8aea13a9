#include "core/system/system_profile.h"

#include "core/base/error.h"
#include "core/base/number_text.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace gestalo::core {

namespace {

constexpr size_t kMaxProfileBytes = size_t { 4 } << 20;

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

constexpr unsigned kKeepAll = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi
    | pugi::parse_doctype | pugi::parse_ws_pcdata;

void loadProfile(pugi::xml_document& document, const std::string& text, const std::filesystem::path& file)
{
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), kKeepAll, pugi::encoding_utf8);
    if (!result || !document.document_element())
        throw Error(file.filename().string() + " is not a valid XML document: "
            + (result ? std::string("no root element") : std::string(result.description())) + " at offset "
            + std::to_string(result.offset) + ".");
}

} // namespace

const std::vector<std::string>& keyboardTypeNames()
{
    static const std::vector<std::string> names {
        "IBM PC/XT or compatible (83-key) keyboard",
        "Olivetti ICO (102-key) keyboard",
        "IBM PC/AT (84-key) or similar keyboard",
        "IBM enhanced (101- or 102-key) or compatible",
        "Nokia 1050 and similar keyboards",
        "Nokia 9140 and similar keyboards",
        "Japanese keyboard",
        "Unrecognized keyboard type",
    };
    return names;
}

std::string keyboardTypeName(int type)
{
    const auto& names = keyboardTypeNames();
    if (type < 1 || type > static_cast<int>(names.size()))
        return {};
    return names[type - 1];
}

std::filesystem::path systemProfilePath(const std::filesystem::path& programFolder)
{
    return programFolder / kSystemProfileFileName;
}

std::map<std::string, std::string> readProfileAttributes(const std::filesystem::path& file)
{
    pugi::xml_document document;
    loadProfile(document, readTextFile(file, kMaxProfileBytes), file);
    std::map<std::string, std::string> attributes;
    for (const pugi::xml_attribute& attribute : document.document_element().attributes())
        attributes.emplace(attribute.name(), attribute.value());
    return attributes;
}

void writeProfileAttributes(const std::filesystem::path& file, const ProfileAttributes& attributes, FileSync sync)
{
    pugi::xml_document document;
    loadProfile(document, readTextFile(file, kMaxProfileBytes), file);
    pugi::xml_node root = document.document_element();
    for (const auto& [name, value] : attributes) {
        pugi::xml_attribute attribute = root.attribute(name.c_str());
        if (!attribute)
            attribute = root.append_attribute(name.c_str());
        attribute.set_value(value.c_str());
    }
    // Top-level nodes one to a line; inside the root the file keeps its own layout.
    StringWriter writer;
    for (const pugi::xml_node& node : document.children()) {
        node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
        writer.text += '\n';
    }
    std::string text;
    text.reserve(writer.text.size() + writer.text.size() / 16);
    for (char c : writer.text) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    writeFileAtomically(file, text, sync);
}

ProfileAttributes profileAttributesToSave(const LocalProfileValues& v, double XMLScreenDiagonal)
{
    return {
        { "PointingDevice", v.XMLPointingDeviceType },
        { "LeftRightHanded", v.XMLLeftRightHanded },
        { "MouseThreshold1", v.XMLMouseThreshold1 },
        { "MouseThreshold2", v.XMLMouseThreshold2 },
        { "MouseAcceleration", v.XMLMouseAcceleration },
        { "CursorSpeed", v.XMLCursorSpeed },
        { "DoubleClickTime", v.XMLDoubleClickTime },
        { "ScreenDiagonal", diagonalText(XMLScreenDiagonal) },
        { "ScreenAspectRatio", v.XMLScreenAspectRatio },
        { "ScreenResolutionX", v.XMLScreenResolutionX },
        { "ScreenResolutionY", v.XMLScreenResolutionY },
        { "CursorSize", v.XMLCursorSize },
        { "CursorShadow", v.XMLCursorShadow },
        { "KeyboardType", v.XMLKeyboardType },
        { "KeyboardSpeed", v.XMLKeyboardSpeed },
        { "KeyboardDelay", v.XMLKeyboardDelay },
        { "DoubleClickAreaWidth", v.XMLDoubleClickAreaWidth },
        { "DoubleClickAreaHeight", v.XMLDoubleClickAreaHeight },
        { "DragAreaWidth", v.XMLDragAreaWidth },
        { "DragAreaHeight", v.XMLDragAreaHeight },
    };
}

ProfileAttributes systemValuesAsProfile(const LocalProfileValues& v)
{
    return {
        { "PointingDevice", "Mouse" },
        { "LeftRightHanded", v.LSLeftRightHanded },
        { "MouseThreshold1", v.LSMouseThreshold1 },
        { "MouseThreshold2", v.LSMouseThreshold2 },
        { "MouseAcceleration", v.LSMouseAcceleration },
        { "CursorSpeed", v.LSCursorSpeed },
        { "DoubleClickTime", v.LSDoubleClickTime },
        { "ScreenDiagonal", "0" },
        { "ScreenResolutionX", v.LSScreenResolutionX },
        { "ScreenResolutionY", v.LSScreenResolutionY },
        { "CursorSize", "32x32" },
        { "CursorShadow", v.LSCursorShadow },
        { "KeyboardType", "IBM enhanced (101- or 102-key) or compatible" },
        { "KeyboardSpeed", v.LSKeyboardSpeed },
        { "KeyboardDelay", v.LSKeyboardDelay },
        { "DoubleClickAreaWidth", v.LSDoubleClickAreaWidth },
        { "DoubleClickAreaHeight", v.LSDoubleClickAreaHeight },
        { "DragAreaWidth", v.LSDragAreaWidth },
        { "DragAreaHeight", v.LSDragAreaHeight },
    };
}

std::string diagonalText(double diagonal)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", diagonal);
    return buffer;
}

int profileInt(const std::string& text)
{
    if (const auto value = parseInt32(text))
        return *value;
    throw Error("'" + text + "' is not a valid integer value");
}

double profileFloat(const std::string& text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        throw Error("'" + text + "' is not a valid floating point value");
    return value;
}

} // namespace gestalo::core
