/*
 * Holds an INI file in memory as an ordered list of sections, each an ordered list of name=value
 * pairs. load passes the file's text to parse, which rebuilds the whole list. All lookups and
 * changes go through findKey's linear search by exact name. text turns the list back into file
 * text, and save writes that text atomically. Comments and blank lines are not kept across a load
 * and save.
 */
#include "core/system/user_settings_store.h"

#include "core/base/number_text.h"

#include <cstdlib>
#include <system_error>

namespace gestalo::core {

namespace {

// Far above any real store; a huge file is ignored rather than read.
constexpr size_t kMaxStoreBytes = size_t { 1 } << 20;

// Only spaces and tabs are stripped. A line of nothing else becomes empty.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

UserSettingsStore::UserSettingsStore(std::filesystem::path path, FileSync sync)
    : m_path(std::move(path))
    , m_sync(sync)
{
}

std::filesystem::path UserSettingsStore::defaultPath()
{
    std::filesystem::path base;
    // XDG_CONFIG_HOME counts only when it is an absolute path. Without a usable HOME the temporary
    // folder is the base.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        base = std::filesystem::temp_directory_path();
    return base / "gestalo-gui" / "user-settings.ini";
}

// A missing path, or one that is not a regular file, returns false without throwing, and the
// values already held stay as they are.
bool UserSettingsStore::load()
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(m_path, error))
        return false;
    parse(readTextFile(m_path, kMaxStoreBytes));
    return true;
}

// Replaces everything held. A repeated section header continues the earlier section, and a name
// repeated in the file overwrites its value in the place it first had, so the last value wins.
void UserSettingsStore::parse(const std::string& text)
{
    m_keys.clear();
    Key* current = nullptr;
    for (const std::string& rawLine : splitLines(text)) {
        const std::string line = trimmed(rawLine);
        // Comment lines start with ';' or '#' after trimming.
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        // "[]" makes a section with an empty name.
        if (line.front() == '[' && line.back() == ']') {
            const std::string name = line.substr(1, line.size() - 2);
            current = findKey(name);
            if (!current) {
                m_keys.push_back({ name, {} });
                current = &m_keys.back();
            }
            continue;
        }
        const auto equals = line.find('=');
        // name=value lines before the first section header, and lines without '=', are dropped.
        if (!current || equals == std::string::npos)
            continue;
        const std::string name = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        if (name.empty())
            continue;
        // current stays valid here: the section already exists, so setValue adds no section and
        // the vector does not reallocate.
        setValue(current->name, name, value);
    }
}

// Writes a blank line between sections, with none before the first.
std::string UserSettingsStore::text() const
{
    std::vector<std::string> lines;
    for (const Key& key : m_keys) {
        if (!lines.empty())
            lines.emplace_back();
        lines.push_back('[' + key.name + ']');
        for (const auto& [name, value] : key.values)
            lines.push_back(name + '=' + value);
    }
    return joinLines(lines);
}

void UserSettingsStore::save() const
{
    std::error_code error;
    // A failure here is ignored, so the write that follows decides whether save throws.
    std::filesystem::create_directories(m_path.parent_path(), error);
    writeFileAtomically(m_path, text(), m_sync);
}

UserSettingsStore::Key* UserSettingsStore::findKey(const std::string& key)
{
    for (Key& candidate : m_keys)
        if (candidate.name == key)
            return &candidate;
    return nullptr;
}

const UserSettingsStore::Key* UserSettingsStore::findKey(const std::string& key) const
{
    // The non-const overload only searches and changes nothing.
    return const_cast<UserSettingsStore*>(this)->findKey(key);
}

bool UserSettingsStore::keyExists(const std::string& key) const { return findKey(key) != nullptr; }

std::optional<std::string> UserSettingsStore::value(const std::string& key, const std::string& name) const
{
    if (const Key* found = findKey(key))
        for (const auto& [valueName, text] : found->values)
            if (valueName == name)
                return text;
    return std::nullopt;
}

std::optional<int> UserSettingsStore::intValue(const std::string& key, const std::string& name) const
{
    const auto text = value(key, name);
    if (!text)
        return std::nullopt;
    return parseInt32(*text);
}

// Never adds anything: this returns false when either the section or the name is missing.
bool UserSettingsStore::writeExisting(const std::string& key, const std::string& name, const std::string& text)
{
    Key* found = findKey(key);
    if (!found)
        return false;
    for (auto& [valueName, valueText] : found->values) {
        if (valueName == name) {
            valueText = text;
            return true;
        }
    }
    return false;
}

// A new section goes last, and a new name goes last in its section. An existing value keeps its
// place.
void UserSettingsStore::setValue(const std::string& key, const std::string& name, const std::string& text)
{
    Key* found = findKey(key);
    if (!found) {
        m_keys.push_back({ key, {} });
        found = &m_keys.back();
    }
    if (!writeExisting(key, name, text))
        found->values.emplace_back(name, text);
}

} // namespace gestalo::core
