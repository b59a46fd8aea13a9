#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace gestalo::platform {

// Message codes of one global input record.
enum HookMessage : uint32_t {
    kKeyDown = 256,
    kKeyUp = 257,
    kMouseMove = 512,
    kLeftButtonDown = 513,
    kLeftButtonUp = 514,
    kRightButtonDown = 516,
    kRightButtonUp = 517,
    kMiddleButtonDown = 519,
    kMiddleButtonUp = 520,
};

// Modifier bits of HookRecord::modifiers. The layout equals the X11 core
// state mask so the X11 backend can pass server state through unchanged.
enum ModifierMask : uint32_t {
    kShiftMask = 1u << 0,
    kLockMask = 1u << 1,
    kControlMask = 1u << 2,
    kMod1Mask = 1u << 3, // Alt
    kMod2Mask = 1u << 4, // NumLock
    kMod3Mask = 1u << 5,
    kMod4Mask = 1u << 6,
    kMod5Mask = 1u << 7, // AltGr / ISO level 3
};

// One recorded input message.
// Keys:    paramL = scan code * 256 + virtual-key code, paramH = 1.
// Pointer: paramL = root x, paramH = root y.
struct HookRecord {
    uint32_t message = 0;
    uint32_t paramL = 0;
    uint32_t paramH = 0;
    uint32_t timeMs = 0;
    // Modifiers held while this message happened (before it took effect).
    uint32_t modifiers = 0;
    // Keyboard layout group active for this message (XKB group index).
    uint32_t group = 0;
    // Keys: the Latin-1 text the key typed in the layout active when it was
    // pressed (empty for none), when the source can tell; a layout change
    // before the record is handled must not alter it.
    std::optional<std::string> text = std::nullopt;
};

inline bool isKeyMessage(uint32_t message) { return message == kKeyDown || message == kKeyUp; }

} // namespace gestalo::platform
