#include "core/storage/bitmap_list_file.h"

#include "core/base/error.h"
#include "core/base/number_text.h"
#include "core/base/xml_text.h"
#include "core/capture/event_records.h"
#include "core/storage/color_text.h"

namespace gestalo::core {

namespace {

void appendAttribute(std::string& line, const char* name, std::string_view value)
{
    line += ' ';
    line += name;
    line += "=\"";
    appendXmlAttributeValue(line, value);
    line += '"';
}

class EntryReader {
public:
    EntryReader(const pugi::xml_node& element, size_t index, const std::string& sourceName)
        : m_element(element)
        , m_index(index)
        , m_sourceName(sourceName)
    {
    }

    std::string text(const char* name) const { return std::string(required(name)); }

    int integer(const char* name) const
    {
        const std::string_view value = required(name);
        const std::optional<int32_t> number = parseInt32(value);
        if (!number)
            fail(std::string("its ") + name + " value \"" + std::string(value) + "\" is not a 32-bit integer");
        return *number;
    }

    uint32_t color(const char* name) const
    {
        const std::string_view value = required(name);
        const std::optional<uint32_t> color = parseColorText(value);
        if (!color)
            fail(std::string("its ") + name + " value \"" + std::string(value) + "\" is not a colour");
        return *color;
    }

private:
    std::string_view required(const char* name) const
    {
        const std::optional<std::string_view> value = attributeText(m_element, name);
        if (!value)
            fail(std::string("it has no ") + name + " attribute");
        return *value;
    }

    [[noreturn]] void fail(const std::string& why) const
    {
        throw Error(
            "\"" + m_sourceName + "\": snapshot entry " + std::to_string(m_index) + " cannot be read: " + why + ".");
    }

    const pugi::xml_node& m_element;
    size_t m_index;
    const std::string& m_sourceName;
};

} // namespace

std::string snapImageName(size_t index) { return std::to_string(index) + ".jpg"; }

std::string snapLine(const TSnap& snap, size_t index)
{
    std::string line = "<Snap";
    appendAttribute(line, "EventId", snap.EventId);
    appendAttribute(line, "SnapShoot", snapImageName(index));
    appendAttribute(line, "XMouse", decimal(snap.XMouse));
    appendAttribute(line, "YMouse", decimal(snap.YMouse));
    appendAttribute(line, "X1", decimal(snap.X1));
    appendAttribute(line, "Y1", decimal(snap.Y1));
    appendAttribute(line, "X2", decimal(snap.X2));
    appendAttribute(line, "Y2", decimal(snap.Y2));
    appendAttribute(line, "Color", colorText(snap.Color));
    appendAttribute(line, "IconNumber", decimal(snap.IconNum));
    appendAttribute(line, "BF", decimal(snap.BeforeAfter));
    appendAttribute(line, "EventFriendlyName", snap.EventFriendlyName);
    line += " />";
    return line;
}

std::string bitmapListText(const std::vector<TSnap>& snaps)
{
    std::vector<std::string> lines;
    lines.reserve(snaps.size() + 2);
    lines.push_back("<BitmapList ItemsCount=\"" + decimal(static_cast<int64_t>(snaps.size())) + "\" >");
    for (size_t i = 0; i < snaps.size(); ++i)
        lines.push_back(snapLine(snaps[i], i));
    lines.push_back("</BitmapList>");
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::vector<TSnap> parseBitmapList(std::string_view text, const std::string& sourceName)
{
    pugi::xml_document document;
    parseXmlText(document, text, sourceName);
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "BitmapList")
        throw Error("\"" + sourceName + "\" is not a snapshot list: its root element is <" + root.name()
            + "> instead of <BitmapList>.");
    std::vector<TSnap> snaps;
    for (const pugi::xml_node& element : root.children("Snap")) {
        const EntryReader read(element, snaps.size(), sourceName);
        TSnap snap;
        snap.EventId = read.text("EventId");
        snap.FileName = read.text("SnapShoot");
        snap.XMouse = read.integer("XMouse");
        snap.YMouse = read.integer("YMouse");
        snap.X1 = read.integer("X1");
        snap.Y1 = read.integer("Y1");
        snap.X2 = read.integer("X2");
        snap.Y2 = read.integer("Y2");
        snap.Color = read.color("Color");
        snap.IconNum = read.integer("IconNumber");
        snap.BeforeAfter = read.integer("BF");
        snap.EventFriendlyName = read.text("EventFriendlyName");
        snaps.push_back(std::move(snap));
    }
    return snaps;
}

bool isPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".."
        && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

} // namespace gestalo::core
