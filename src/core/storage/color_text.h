#pragma once

// Colours in project files: a standard colour name such as "clRed", or "$"
// and eight upper-case hexadecimal digits of the 0x00BBGGRR value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gestalo::core {

// The standard name when the value has one, else "$" + 8 hex digits.
std::string colorText(uint32_t color);

// Accepts a standard name (any letter case), "$" or "0x" with 1 to 8
// hexadecimal digits, or a signed 32-bit decimal; nullopt for anything else.
std::optional<uint32_t> parseColorText(std::string_view text);

} // namespace gestalo::core
