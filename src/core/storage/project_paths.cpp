#include "core/storage/project_paths.h"

#include "core/base/error.h"
#include "core/base/program_state.h"

namespace gestalo::core {

ProjectPaths ProjectPaths::forChosenPath(std::string_view path)
{
    std::string_view trimmed = path;
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\'))
        trimmed.remove_suffix(1);
    const size_t separator = trimmed.find_last_of("/\\");
    const std::string_view name = separator == std::string_view::npos ? trimmed : trimmed.substr(separator + 1);
    if (name.empty() || name == "." || name == "..")
        throw Error("\"" + std::string(path) + "\" names no project. Please type the project name as a new folder.");
    return ProjectPaths { std::filesystem::path(std::string(trimmed)), std::string(name) };
}

ProjectPaths ProjectPaths::forXmlFile(const std::filesystem::path& xmlFile)
{
    const std::string fileName = xmlFile.filename().string();
    constexpr std::string_view kExtension = ".xml";
    bool isXml = fileName.size() > kExtension.size();
    for (size_t i = 0; isXml && i < kExtension.size(); ++i) {
        char c = fileName[fileName.size() - kExtension.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        isXml = c == kExtension[i];
    }
    if (!isXml)
        throw Error("\"" + xmlFile.string() + "\" is not a project file: its name must end with .xml.");
    std::filesystem::path folder = xmlFile.parent_path();
    if (folder.empty())
        folder = ".";
    return ProjectPaths { std::move(folder), fileName.substr(0, fileName.size() - kExtension.size()) };
}

ProjectPaths ProjectPaths::of(const OpenProject& project)
{
    if (project.OpenFileName.empty())
        throw Error("No project to save!");
    return ProjectPaths { std::filesystem::path(project.OpenFileDirectory), project.OpenFileName };
}

std::string ProjectPaths::folderText() const
{
    std::string text = folder.string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

void ProjectPaths::storeIn(OpenProject& project) const
{
    project.OpenFileDirectory = folderText();
    project.OpenFileName = name;
}

} // namespace gestalo::core
