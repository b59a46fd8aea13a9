#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace gestalo::core {

// A decimal integer with an optional "-", nothing else around it, that fits
// in 32 bits; values read from files must fit the fields they go to.
inline std::optional<int32_t> parseInt32(std::string_view text)
{
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace gestalo::core
