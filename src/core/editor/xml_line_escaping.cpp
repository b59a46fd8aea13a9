#include "core/editor/xml_line_escaping.h"

#include "core/base/xml_text.h"

#include <vector>

namespace gestalo::core {

namespace {

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t nameEnd(std::string_view text, size_t from)
{
    if (from >= text.size() || !isNameStart(text[from]))
        return from;
    size_t end = from + 1;
    while (end < text.size() && isNameChar(text[end]))
        ++end;
    return end;
}

bool isDigit(char c, bool hex)
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Length of the reference starting at text[at] ("&amp;", "&#38;", "&#x26;"), 0 when none.
size_t referenceLength(std::string_view text, size_t at)
{
    const std::string_view rest = text.substr(at);
    for (std::string_view named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" }) {
        if (rest.substr(0, named.size()) == named)
            return named.size();
    }
    if (rest.substr(0, 2) != "&#")
        return 0;
    const bool hex = rest.size() > 2 && rest[2] == 'x';
    size_t i = hex ? 3 : 2;
    unsigned long value = 0;
    const size_t firstDigit = i;
    while (i < rest.size() && isDigit(rest[i], hex) && value <= 0x10FFFF) {
        const char c = rest[i];
        const unsigned digit = c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
        value = value * (hex ? 16 : 10) + digit;
        ++i;
    }
    if (i == firstDigit || i >= rest.size() || rest[i] != ';' || value == 0 || value > 0x10FFFF)
        return 0;
    return i + 1;
}

// For values that may hold references already: those stay, so that the
// repair of an already written line changes nothing.
void appendStoredAttributeValue(std::string& out, std::string_view value)
{
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '&') {
            const size_t length = referenceLength(value, i);
            if (length > 0) {
                out.append(value.substr(i, length));
                i += length - 1;
            } else {
                out += "&amp;";
            }
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '"') {
            out += "&quot;";
        } else {
            out += c;
        }
    }
}

struct AttributeStart {
    size_t name;
    size_t nameEnd;
};

// Where the name="value" pairs of text begin: a name after a blank,
// followed by =". An element may not carry one attribute twice, so of a
// name found more than once one occurrence is taken and the others are part
// of the value before them. A line joined from attribute texts has a
// closing quote before each of its own names, typed text seldom does: the
// first such occurrence is taken, else the first one.
std::vector<AttributeStart> attributeStarts(std::string_view text)
{
    struct Candidate {
        AttributeStart start;
        bool afterQuote;
    };
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((i > 0 && !isBlank(text[i - 1])) || !isNameStart(text[i]))
            continue;
        const size_t end = nameEnd(text, i);
        if (text.substr(end, 2) != "=\"")
            continue;
        size_t before = i;
        while (before > 0 && isBlank(text[before - 1]))
            --before;
        candidates.push_back({ { i, end }, before == 0 || text[before - 1] == '"' });
        i = end;
    }
    auto sameName = [&text](const AttributeStart& a, const AttributeStart& b) {
        return text.substr(a.name, a.nameEnd - a.name) == text.substr(b.name, b.nameEnd - b.name);
    };
    std::vector<AttributeStart> starts;
    for (size_t k = 0; k < candidates.size(); ++k) {
        const Candidate& c = candidates[k];
        bool taken = true;
        for (size_t other = 0; other < candidates.size() && taken; ++other) {
            if (other == k || !sameName(candidates[other].start, c.start))
                continue;
            // Another occurrence wins when it is after a quote and this one is
            // not, or when both are alike and it comes first.
            const bool otherBetter
                = candidates[other].afterQuote != c.afterQuote ? candidates[other].afterQuote : other < k;
            taken = !otherBetter;
        }
        if (taken)
            starts.push_back(c.start);
    }
    return starts;
}

void appendAttributeList(std::string& out, std::string_view text)
{
    const std::vector<AttributeStart> starts = attributeStarts(text);
    if (starts.empty()) {
        // Blanks alone are kept as they are; anything else cannot be written inside a tag.
        bool blank = true;
        for (char c : text)
            blank = blank && isBlank(c);
        if (blank)
            out.append(text);
        return;
    }
    const std::string_view lead = text.substr(0, starts.front().name);
    bool leadBlank = true;
    for (char c : lead)
        leadBlank = leadBlank && isBlank(c);
    out.append(leadBlank ? lead : std::string_view(" "));
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t spanEnd = k + 1 < starts.size() ? starts[k + 1].name : text.size();
        std::string_view rest = text.substr(starts[k].nameEnd + 2, spanEnd - starts[k].nameEnd - 2);
        size_t coreLength = rest.size();
        while (coreLength > 0 && isBlank(rest[coreLength - 1]))
            --coreLength;
        const std::string_view trailing = rest.substr(coreLength);
        std::string_view value = rest.substr(0, coreLength);
        if (!value.empty() && value.back() == '"')
            value.remove_suffix(1);
        out.append(text.substr(starts[k].name, starts[k].nameEnd - starts[k].name));
        out += "=\"";
        appendStoredAttributeValue(out, value);
        out += '"';
        // Two pairs need a blank between them.
        out.append(trailing.empty() && k + 1 < starts.size() ? std::string_view(" ") : trailing);
    }
}

} // namespace

std::optional<std::string> attributeFromText(std::string_view text)
{
    const size_t end = nameEnd(text, 0);
    if (end == 0 || text.substr(end, 2) != "=\"")
        return std::nullopt;
    std::string_view value = text.substr(end + 2);
    if (!value.empty() && value.back() == '"')
        value.remove_suffix(1);
    std::string out;
    out.reserve(text.size() + 8);
    out.append(text.substr(0, end));
    out += "=\"";
    appendXmlAttributeValue(out, value);
    out += '"';
    return out;
}

std::string characterData(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>' && i >= 2 && text[i - 1] == ']' && text[i - 2] == ']')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::string storedCharacterData(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '&') {
            const size_t length = referenceLength(line, i);
            if (length > 0) {
                out.append(line.substr(i, length));
                i += length - 1;
            } else {
                out += "&amp;";
            }
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>' && i >= 2 && line[i - 1] == ']' && line[i - 2] == ']') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return out;
}

std::string_view tagName(std::string_view line)
{
    if (line.empty() || line[0] != '<')
        return {};
    return line.substr(1, nameEnd(line, 1) - 1);
}

std::optional<std::string> wellFormedTagLine(std::string_view line, TagEnd end)
{
    const std::string_view name = tagName(line);
    if (name.empty())
        return std::nullopt;
    const bool empty = line.size() >= 2 && line.substr(line.size() - 2) == "/>";
    if (end == TagEnd::Empty ? !empty : (empty || line.back() != '>'))
        return std::nullopt;
    const size_t endLength = end == TagEnd::Empty ? 2 : 1;
    if (line.size() < 1 + name.size() + endLength)
        return std::nullopt;
    const std::string_view body = line.substr(1 + name.size(), line.size() - 1 - name.size() - endLength);
    std::string out;
    out.reserve(line.size() + 8);
    out += '<';
    out.append(name);
    appendAttributeList(out, body);
    out.append(line.substr(line.size() - endLength));
    return out;
}

std::string wellFormedAttributeList(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    appendAttributeList(out, text);
    return out;
}

} // namespace gestalo::core
