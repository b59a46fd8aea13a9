#include "core/session/session_save.h"

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/base/tree_text.h"
#include "core/editor/report_log_update.h"
#include "core/editor/task_model_save.h"

namespace gestalo::core {

namespace {

constexpr const char* kTaskModelName = "the task model";

bool hasTaskModel(const Capture& capture) { return capture.taskTree().hasChildren() || !capture.MemoHidden.empty(); }

} // namespace

ProjectContent collectProjectContent(CaptureSession& session, const ProgramState& state)
{
    Capture& capture = session.capture();
    ProjectContent content = collectProjectContent(capture, session.bitmapList(), session.reportLog().lines());
    if (!hasTaskModel(capture))
        return content;
    TaskModelTexts texts = composeTaskModel(capture.taskTree(), capture.MemoHidden,
        taskModelHeaderOf(capture, session.project(), state), session.project().TaskModelWriter, kTaskModelName);
    // The processed document as it is: an empty one is no file, as after an
    // open. It is closed as written, so that memory and file agree, as the
    // simulation document is closed above.
    if (!capture.MemoHidden.empty()) {
        content.taskModelFiles.push_back({ ".events", true, joinLines(texts.events) });
        capture.MemoHidden = std::move(texts.events);
    }
    if (capture.taskTree().hasChildren()) {
        content.taskModelFiles.push_back({ ".usi", true, texts.usiText });
        content.taskModelFiles.push_back({ "_scenario.xml", true, texts.scenarioText });
        content.taskModelFiles.push_back({ "_scenario.xml", false, texts.scenarioText });
    }
    return content;
}

void finishSave(SaveOutcome& outcome, CaptureSession& session)
{
    finishSave(outcome, session.capture(), session.bitmapList(), session.project());
    session.markSaved();
}

TaskModelUpdate updateTaskModel(CaptureSession& session, const ProgramState& state)
{
    Capture& capture = session.capture();
    OpenProject& project = session.project();
    TaskModelTexts texts = composeTaskModel(capture.taskTree(), capture.MemoHidden,
        taskModelHeaderOf(capture, project, state), project.TaskModelWriter, kTaskModelName);
    TaskModelUpdate update;
    std::vector<std::string> evaluated;
    if (!session.reportLog().lines().empty()) {
        try {
            evaluated = splitLines(updatedReportLogText(joinLines(session.reportLog().lines()),
                countValidFlags(capture.eventTree()), project.OpenFileName + ".log"));
        } catch (const Error& e) {
            update.logUpdateError = e.what();
        }
    }
    capture.MemoHidden = std::move(texts.events);
    adoptChildren(capture.taskTree(), std::move(texts.rebuiltTaskTree));
    capture.notifyTaskTreeReset();
    project.TaskModelWriter = texts.next;
    if (!evaluated.empty())
        session.reportLog().setLines(std::move(evaluated));
    session.markModified();
    return update;
}

} // namespace gestalo::core
