#include "core/storage/color_text.h"

#include <array>
#include <charconv>
#include <limits>

namespace gestalo::core {

namespace {

struct NamedColor {
    std::string_view name;
    uint32_t value;
};

// System colours are an index into the desktop's colour table, tagged by
// the high byte so that they never equal a plain 0x00BBGGRR colour.
constexpr uint32_t kSystemColor = 0xFF000000;

constexpr std::array kNamedColors {
    NamedColor { "clBlack", 0x000000 },
    NamedColor { "clMaroon", 0x000080 },
    NamedColor { "clGreen", 0x008000 },
    NamedColor { "clOlive", 0x008080 },
    NamedColor { "clNavy", 0x800000 },
    NamedColor { "clPurple", 0x800080 },
    NamedColor { "clTeal", 0x808000 },
    NamedColor { "clGray", 0x808080 },
    NamedColor { "clSilver", 0xC0C0C0 },
    NamedColor { "clRed", 0x0000FF },
    NamedColor { "clLime", 0x00FF00 },
    NamedColor { "clYellow", 0x00FFFF },
    NamedColor { "clBlue", 0xFF0000 },
    NamedColor { "clFuchsia", 0xFF00FF },
    NamedColor { "clAqua", 0xFFFF00 },
    NamedColor { "clWhite", 0xFFFFFF },
    NamedColor { "clMoneyGreen", 0xC0DCC0 },
    NamedColor { "clSkyBlue", 0xF0CAA6 },
    NamedColor { "clCream", 0xF0FBFF },
    NamedColor { "clMedGray", 0xA4A0A0 },
    NamedColor { "clActiveBorder", kSystemColor | 10 },
    NamedColor { "clActiveCaption", kSystemColor | 2 },
    NamedColor { "clAppWorkSpace", kSystemColor | 12 },
    NamedColor { "clBackground", kSystemColor | 1 },
    NamedColor { "clBtnFace", kSystemColor | 15 },
    NamedColor { "clBtnHighlight", kSystemColor | 20 },
    NamedColor { "clBtnShadow", kSystemColor | 16 },
    NamedColor { "clBtnText", kSystemColor | 18 },
    NamedColor { "clCaptionText", kSystemColor | 9 },
    NamedColor { "clDefault", 0x20000000 },
    NamedColor { "clGradientActiveCaption", kSystemColor | 27 },
    NamedColor { "clGradientInactiveCaption", kSystemColor | 28 },
    NamedColor { "clGrayText", kSystemColor | 17 },
    NamedColor { "clHighlight", kSystemColor | 13 },
    NamedColor { "clHighlightText", kSystemColor | 14 },
    NamedColor { "clHotLight", kSystemColor | 26 },
    NamedColor { "clInactiveBorder", kSystemColor | 11 },
    NamedColor { "clInactiveCaption", kSystemColor | 3 },
    NamedColor { "clInactiveCaptionText", kSystemColor | 19 },
    NamedColor { "clInfoBk", kSystemColor | 24 },
    NamedColor { "clInfoText", kSystemColor | 23 },
    NamedColor { "clMenu", kSystemColor | 4 },
    NamedColor { "clMenuBar", kSystemColor | 30 },
    NamedColor { "clMenuHighlight", kSystemColor | 29 },
    NamedColor { "clMenuText", kSystemColor | 7 },
    NamedColor { "clNone", 0x1FFFFFFF },
    NamedColor { "clScrollBar", kSystemColor | 0 },
    NamedColor { "clWindow", kSystemColor | 5 },
    NamedColor { "clWindowFrame", kSystemColor | 6 },
    NamedColor { "clWindowText", kSystemColor | 8 },
    NamedColor { "cl3DDkShadow", kSystemColor | 21 },
    NamedColor { "cl3DLight", kSystemColor | 22 },
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::optional<uint32_t> parseHex(std::string_view digits)
{
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string colorText(uint32_t color)
{
    for (const NamedColor& named : kNamedColors)
        if (named.value == color)
            return std::string(named.name);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "$00000000";
    for (int i = 8; i >= 1; --i) {
        text[static_cast<size_t>(i)] = kDigits[color & 0xF];
        color >>= 4;
    }
    return text;
}

std::optional<uint32_t> parseColorText(std::string_view text)
{
    for (const NamedColor& named : kNamedColors)
        if (equalsIgnoringCase(named.name, text))
            return named.value;
    if (!text.empty() && text.front() == '$')
        return parseHex(text.substr(1));
    if (text.size() > 2 && text[0] == '0' && lower(text[1]) == 'x')
        return parseHex(text.substr(2));
    // from_chars takes no "+" and no blanks, which is what we want.
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

} // namespace gestalo::core
