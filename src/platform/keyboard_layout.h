#pragma once

#include <cstdint>
#include <string>

namespace gestalo::platform {

// Translates a key (the low 16 bits of a key message's paramL: scan code *
// 256 + virtual-key code) into the text it types with the given modifiers and
// layout group. Returns an empty string for keys that type nothing and for
// dead keys. Characters are Latin-1 bytes.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    virtual std::string textForKey(uint16_t key, uint32_t modifiers, uint32_t group) = 0;
};

} // namespace gestalo::platform
