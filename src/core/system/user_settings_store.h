#pragma once

// Values of the user's desktop that X11 keeps nowhere (pointer sensitivity,
// double-click and drag areas, cursor shadow ...) live in a per-user INI file
// with one section per key ("[Control Panel\Mouse]") and name=value lines.
// Like the store it stands in for, it only changes values that already exist.

#include "core/base/atomic_file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gestalo::core {

inline constexpr const char* kMouseKey = "Control Panel\\Mouse";
inline constexpr const char* kKeyboardKey = "Control Panel\\Keyboard";
inline constexpr const char* kDesktopKey = "Control Panel\\Desktop";

class UserSettingsStore {
public:
    // An empty store that saves to path; nothing is read or written yet.
    explicit UserSettingsStore(std::filesystem::path path, FileSync sync = FileSync::Flush);

    // $XDG_CONFIG_HOME (or ~/.config) /gestalo-gui/user-settings.ini
    static std::filesystem::path defaultPath();

    // Reads the file; false when there is none. A damaged line is skipped
    // rather than stopping the program: the values are only stand-ins.
    bool load();
    // Writes the file atomically, creating its folder; throws Error when it cannot.
    void save() const;
    const std::filesystem::path& path() const { return m_path; }

    bool keyExists(const std::string& key) const;
    std::optional<std::string> value(const std::string& key, const std::string& name) const;
    // The value as a decimal integer; nullopt when missing or not a number.
    std::optional<int> intValue(const std::string& key, const std::string& name) const;
    // Changes a value only when it exists; true when it did.
    bool writeExisting(const std::string& key, const std::string& name, const std::string& text);
    // Sets a value, adding the key and the value when missing.
    void setValue(const std::string& key, const std::string& name, const std::string& text);

    // The whole file as it would be saved.
    std::string text() const;
    void parse(const std::string& text);

private:
    struct Key {
        std::string name;
        std::vector<std::pair<std::string, std::string>> values;
    };
    Key* findKey(const std::string& key);
    const Key* findKey(const std::string& key) const;

    std::filesystem::path m_path;
    FileSync m_sync;
    std::vector<Key> m_keys;
};

} // namespace gestalo::core
