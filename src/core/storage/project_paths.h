#pragma once

// Where the files of a project live: the folder F and the project name N;
// every project file is F / (N + extension).

#include <filesystem>
#include <string>
#include <string_view>

namespace gestalo::core {

struct OpenProject;

struct ProjectPaths {
    std::filesystem::path folder;
    std::string name;

    // The path the operator typed for a new project: the folder is the path
    // itself, the name its last part (after the last "/" or "\\").
    // Separators at the end are dropped. Throws Error when no name is left.
    static ProjectPaths forChosenPath(std::string_view path);
    // The project whose simulation document is xmlFile: its folder, and its
    // file name without ".xml" (in any letter case). Throws Error for a file
    // name that does not end with ".xml" or has nothing before it.
    static ProjectPaths forXmlFile(const std::filesystem::path& xmlFile);
    // The capture's project, OpenFileDirectory and OpenFileName. Throws
    // Error when the capture has none.
    static ProjectPaths of(const OpenProject& project);

    std::filesystem::path file(std::string_view extension) const { return folder / (name + std::string(extension)); }
    std::filesystem::path xmlFile() const { return file(".xml"); }
    std::filesystem::path bitmapListFile() const { return folder / "BitmapList"; }
    std::filesystem::path imagesFolder() const { return folder / "images"; }
    std::filesystem::path systemProfileCopy() const { return folder / "SystemProfile.ini"; }
    // The folder as OpenFileDirectory holds it, with a separator at the end.
    std::string folderText() const;

    // Sets OpenFileDirectory and OpenFileName.
    void storeIn(OpenProject& project) const;
};

} // namespace gestalo::core
