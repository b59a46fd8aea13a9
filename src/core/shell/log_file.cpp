#include "core/shell/log_file.h"

#include "core/base/atomic_file.h"
#include "core/storage/project_paths.h"

namespace gestalo::core {

std::optional<std::filesystem::path> logFilePath(const OpenProject& project)
{
    if (project.OpenFileName.empty())
        return std::nullopt;
    return ProjectPaths::of(project).file(".log");
}

LogFileLoad reloadReportLog(const OpenProject& project, ReportLog& log)
{
    const std::optional<std::filesystem::path> path = logFilePath(project);
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec))
        return LogFileLoad::NotFound;
    log.setLines(splitLines(readTextFile(*path, kMaxProjectFileBytes)));
    return LogFileLoad::Loaded;
}

void forgetOpenProject(OpenProject& project)
{
    project.OpenFileDirectory.clear();
    project.OpenFileName.clear();
}

} // namespace gestalo::core
