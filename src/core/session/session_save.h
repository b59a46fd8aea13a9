#pragma once

// Saving a capture session: every file the project has, its task model
// included, written as one set; and the task-model save, which first brings
// the task tree, the processed document and the report log's evaluation up
// to date in memory, so that the next save of any kind keeps them.

#include "core/session/capture_session.h"
#include "core/storage/project_writer.h"

#include <string>

namespace gestalo::core {

// Main thread. What a save of the session writes: the project files and,
// when the capture has a task model or mapped events, N.events, N.usi and
// the scenarios. Closes the simulation and processed documents as they are
// written. Throws Error when the task model cannot be composed.
ProjectContent collectProjectContent(CaptureSession& session, const ProgramState& state);

// Main thread, after writeProject succeeded: the session names the folder,
// is reloaded from it and is no longer modified.
void finishSave(SaveOutcome& outcome, CaptureSession& session);

struct TaskModelUpdate {
    // Why the report log could not be evaluated; it is then left as it was.
    std::string logUpdateError;
};
// The task-model save's changes in memory: the task tree rebuilt from the
// task model as written, the processed document closed, the writer state
// carried on and the report log evaluated from the valid flags. Throws
// Error, changing nothing, when the task model cannot be composed.
TaskModelUpdate updateTaskModel(CaptureSession& session, const ProgramState& state);

} // namespace gestalo::core
