#pragma once

// Which menu item a keyboard shortcut triggers: the first item in menu order
// (depth first, top menu by top menu) that carries it, visible or not,
// provided the item and every menu above it are enabled. An enabled item
// earlier in the order therefore hides a later one with the same shortcut.

#include <string>
#include <vector>

namespace gestalo::core {

struct MenuEntry {
    std::string id;
    std::string shortcut; // normalised text such as "Ctrl+N"; empty for none
    bool enabled = true;
    std::vector<MenuEntry> children;
};

// The id of the item the shortcut acts on; empty when none takes it.
std::string dispatchShortcut(const std::vector<MenuEntry>& menus, const std::string& shortcut);

} // namespace gestalo::core
