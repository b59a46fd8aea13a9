#pragma once

// The open project's report log file N.log and the in-memory report log the
// log viewer shows.

#include "core/base/program_state.h"
#include "core/capture/report_log.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace gestalo::core {

inline constexpr std::string_view kNoCaptureForLogMessage = "Open a project to see the log file!";
inline constexpr std::string_view kNoLogFileMessage = "No log file was found";

// OpenFileDirectory + OpenFileName + ".log"; none while the capture has no project.
std::optional<std::filesystem::path> logFilePath(const OpenProject& project);

enum class LogFileLoad {
    Loaded,
    NotFound, // the log is left as it was
};

// Replaces the log's lines by those of the open project's log file when it
// exists. Throws Error when it exists but cannot be read.
LogFileLoad reloadReportLog(const OpenProject& project, ReportLog& log);

// A new capture starts: the project opened or saved before is no longer
// the open one, so that neither the log viewer nor finalization reaches its
// files before the new capture is saved.
void forgetOpenProject(OpenProject& project);

} // namespace gestalo::core
