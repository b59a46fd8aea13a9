#include "core/shell/shortcut_dispatch.h"

namespace gestalo::core {

namespace {

// Returns true once the first carrier is found, whether or not it may act:
// a disabled first carrier still hides later ones.
bool findFirst(
    const std::vector<MenuEntry>& entries, const std::string& shortcut, bool parentsEnabled, std::string& result)
{
    for (const MenuEntry& entry : entries) {
        const bool enabled = parentsEnabled && entry.enabled;
        if (!entry.children.empty()) {
            if (findFirst(entry.children, shortcut, enabled, result))
                return true;
            continue;
        }
        if (!entry.shortcut.empty() && entry.shortcut == shortcut) {
            if (enabled)
                result = entry.id;
            return true;
        }
    }
    return false;
}

} // namespace

std::string dispatchShortcut(const std::vector<MenuEntry>& menus, const std::string& shortcut)
{
    std::string result;
    if (!shortcut.empty())
        findFirst(menus, shortcut, true, result);
    return result;
}

} // namespace gestalo::core
