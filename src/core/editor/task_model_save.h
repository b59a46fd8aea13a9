#pragma once

// Saving the task model of a capture: the processed simulation document
// (N.events), the task model file with the mapped events (N.usi), the two
// scenario files, the event tree (N.tree) and the report log's evaluation.

#include "core/base/atomic_file.h"
#include "core/base/program_state.h"
#include "core/base/tree_node.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gestalo::core {

// What the header line of the task model and scenario files is made of.
struct TaskModelHeader {
    std::string LabelID;
    std::string LabelName;
    std::string LabelDescription;
    std::string LabelCaptureArea; // x="…" y="…" w="…" h="…"
    std::string LabelResolution; // resw="…" resh="…"
    double XMLScreenDiagonal = 22.0;
    std::string ActiveTaskModelpath;
    // Line 0 of the capture's simulation document: starts a processed
    // document that is still empty when the operator saves.
    std::string simulationHeader;
};

class Capture;
struct OpenProject;
struct ProgramState;

// The header of a capture: its labels, its simulation document's first
// line, its project's ActiveTaskModelpath and the program's XMLScreenDiagonal.
TaskModelHeader taskModelHeaderOf(const Capture& capture, const OpenProject& project, const ProgramState& state);

struct TaskModelSaveResult {
    std::vector<std::filesystem::path> written;
    // Set when N.log exists but could not be brought up to date; the other
    // files are written all the same.
    std::string logUpdateError;
};

// The whole save into folder for project `name`: closes processedDocument
// with "</simulation>" when it does not end with it, writes N.events, N.usi
// (and rebuilds taskTree from it), "_scenario.xml" and N_scenario.xml, N.tree,
// N.tsk (the rebuilt task tree, which an open reads back), and updates N.log
// when it exists. The files are written atomically and
// replaced together: when one cannot be written, Error names it and no file,
// nor taskTree, processedDocument or state, is changed. A log that cannot be
// updated is reported in logUpdateError and left as it was.
TaskModelSaveResult saveTaskModel(const std::filesystem::path& folder, const std::string& name, TreeNode& taskTree,
    std::vector<std::string>& processedDocument, const TreeNode& eventTree, const TaskModelHeader& header,
    TaskModelWriterState& state);
// The same with a choice of disk flushing (tests and benchmarks skip it).
TaskModelSaveResult saveTaskModel(const std::filesystem::path& folder, const std::string& name, TreeNode& taskTree,
    std::vector<std::string>& processedDocument, const TreeNode& eventTree, const TaskModelHeader& header,
    TaskModelWriterState& state, FileSync sync);

// The task-model files of a save, composed in memory: nothing is changed.
struct TaskModelTexts {
    std::vector<std::string> events; // N.events, closed
    std::string usiText; // N.usi
    std::unique_ptr<TreeNode> rebuiltTaskTree; // read back from usiText
    std::string scenarioText; // _scenario.xml and N_scenario.xml
    TaskModelWriterState next; // the writer state after this save
};
// Throws Error, naming usiFileName, when the task model written cannot be
// read back.
TaskModelTexts composeTaskModel(const TreeNode& taskTree, const std::vector<std::string>& processedDocument,
    const TaskModelHeader& header, const TaskModelWriterState& state, const std::string& usiFileName);

// The processed simulation document as the save writes it: the header first
// (the simulation header when the document is empty), the mapped event
// lines with their values made safe, and one closing "</simulation>" last,
// also when events were mapped after an earlier save had closed it.
std::vector<std::string> closedProcessedDocument(
    const std::vector<std::string>& processedDocument, const std::string& simulationHeader);

} // namespace gestalo::core
