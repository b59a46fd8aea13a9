#include "core/base/utf8_text.h"

namespace gestalo::core {

namespace {

void appendLatin1AsUtf8(std::string& out, unsigned char c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

// Length of the well-formed UTF-8 sequence of two or more bytes at
// text[at], 0 when there is none; code receives its character.
size_t sequenceAt(std::string_view text, size_t at, char32_t& code)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    return length;
}

} // namespace

std::string latin1ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        appendLatin1AsUtf8(out, static_cast<unsigned char>(c));
    return out;
}

std::string utf8ToLatin1(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const size_t length = static_cast<unsigned char>(text[at]) < 0x80 ? 0 : sequenceAt(text, at, code);
        if (length == 0) {
            out += text[at++];
            continue;
        }
        out += code <= 0xFF ? static_cast<char>(code) : '?';
        at += length;
    }
    return out;
}

std::string wellFormedUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        const size_t length = static_cast<unsigned char>(bytes[at]) < 0x80 ? 0 : sequenceAt(bytes, at, code);
        if (length == 0) {
            appendLatin1AsUtf8(out, static_cast<unsigned char>(bytes[at++]));
            continue;
        }
        out.append(bytes.substr(at, length));
        at += length;
    }
    return out;
}

} // namespace gestalo::core
