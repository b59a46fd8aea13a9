#include "core/shell/log_file.h"

#include "core/storage/atomic_file.h"
#include "core/storage/project_paths.h"

namespace gestalo::core {

std::optional<std::filesystem::path> logFilePath(const ProgramState& state)
{
    if (state.OpenFileName.empty())
        return std::nullopt;
    return ProjectPaths::fromState(state).file(".log");
}

LogFileLoad reloadReportLog(const ProgramState& state, ReportLog& log)
{
    const std::optional<std::filesystem::path> path = logFilePath(state);
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec))
        return LogFileLoad::NotFound;
    log.setLines(splitLines(readTextFile(*path, kMaxProjectFileBytes)));
    return LogFileLoad::Loaded;
}

void forgetOpenProject(ProgramState& state)
{
    state.OpenFileDirectory.clear();
    state.OpenFileName.clear();
}

} // namespace gestalo::core
