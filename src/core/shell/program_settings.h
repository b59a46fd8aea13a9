#pragma once

// The program settings file kept beside the executable: an XML document whose
// root element carries one integer attribute per setting. The program only
// updates an existing file; a starter copy ships with it.

#include "core/base/atomic_file.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace gestalo::core {

struct ProgramState;

inline constexpr const char* kDefaultSettingsFileName = "DefaultSettings.ini";

// Shown when the file is missing at load or at save; the texts operators know.
inline constexpr const char* kSettingsNotFoundAtLoad = "DefaultSettings.ini not found.";
inline constexpr const char* kSettingsNotFoundAtSave
    = "DefaultSettings.ini not found. Industrial settings are applyied!";

struct ProgramSetting {
    const char* name; // attribute name and variable name
    int ProgramState::*variable;
    // Values outside this range are refused when read. On/off switches take
    // any integer, because "1 on, anything else off" gives every value a meaning.
    int minimum;
    int maximum;
};

// Every setting, in the order of the file's attributes.
std::span<const ProgramSetting> programSettings();

std::filesystem::path defaultSettingsPath(const std::filesystem::path& programFolder);

// Takes every setting from the file, or none: on any fault it throws Error
// with a message for the operator and state keeps all its values.
void loadDefaultSettings(ProgramState& state, const std::filesystem::path& file);
// The same for a text already read; sourceName names it in messages.
void applyDefaultSettingsText(ProgramState& state, std::string_view text, const std::string& sourceName);

// Writes the settings into the root element of the existing file and keeps
// everything else in it (other attributes, elements, comments, layout).
// Throws Error when the file is missing or not well-formed XML; the file is
// replaced atomically, so a failed save leaves it as it was.
void saveDefaultSettings(const ProgramState& state, const std::filesystem::path& file, FileSync sync = FileSync::Flush);
// The file text with the settings of state written into it, lines ended by CR LF.
std::string updatedDefaultSettingsText(std::string_view text, const ProgramState& state, const std::string& sourceName);

// A whole new settings file holding the settings of state.
std::string defaultSettingsText(const ProgramState& state);

} // namespace gestalo::core
