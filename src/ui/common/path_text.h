#pragma once

// Paths stay in the file system's bytes (UTF-8 here) from the dialog to the
// disk, while the contents of project files are single-byte text. These are
// the only places where path bytes meet QString.

#include <QString>

#include <filesystem>
#include <string>

namespace gestalo::ui {

// A path for showing or for handing to a dialog.
QString pathText(const std::string& bytes);
QString pathText(const std::filesystem::path& path);
// A path typed or chosen by the operator, as the core functions take it.
std::string pathBytes(const QString& path);

// Program text that may quote both paths and file contents (messages):
// well-formed UTF-8 sequences are read as such, every other byte as Latin-1.
QString messageText(const std::string& text);

} // namespace gestalo::ui
