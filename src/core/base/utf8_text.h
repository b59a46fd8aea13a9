#pragma once

// Texts are single-byte (Latin-1) inside the program, while the XML files
// that declare UTF-8 must hold UTF-8. These convert at that border; ASCII
// passes through unchanged either way.

#include <string>
#include <string_view>

namespace gestalo::core {

// Each byte as the character of that code.
std::string latin1ToUtf8(std::string_view text);

// Each well-formed UTF-8 sequence as its character, "?" for a character
// beyond Latin-1. Any other byte stays as it is, so that a file written
// single-byte by an earlier version reads as it did.
std::string utf8ToLatin1(std::string_view text);

// Bytes that should already be UTF-8, such as file names: well-formed
// sequences kept, every other byte taken as Latin-1.
std::string wellFormedUtf8(std::string_view bytes);

} // namespace gestalo::core
