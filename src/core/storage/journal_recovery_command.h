#pragma once

// "gestalo-gui recover [JOURNAL FOLDER]": interrupted recordings for scripts
// and support, answered without a display or a window.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace gestalo::core {

// arguments: what follows the program path. Nothing when the first one is
// not "recover"; otherwise the exit status, after printing the journals
// under root (one path a line), or writing JOURNAL as the project FOLDER
// with systemProfile copied into it. An existing project in FOLDER is never
// overwritten.
std::optional<int> runRecoverCommand(const std::vector<std::string>& arguments, const std::filesystem::path& root,
    const std::filesystem::path& systemProfile, std::ostream& out, std::ostream& err);

} // namespace gestalo::core
