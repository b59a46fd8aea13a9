#pragma once

// Saving the task model of a capture: the processed simulation document
// (N.events), the task model file with the mapped events (N.usi), the two
// scenario files, the event tree (N.tree) and the report log's evaluation.

#include "core/editor/tree_node.h"
#include "core/storage/atomic_file.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gestalo::core {

// Writer state that lives on from one save to the next.
struct TaskModelWriterState {
    std::string LastOpenTag;
    int LastOpenLevel = 0;
    std::string TaskRuleEnding; // ">" or "/>"; kept between saves
};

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
struct ProgramState;

// The header of the active capture: its labels, its simulation document's
// first line, and XMLScreenDiagonal and ActiveTaskModelpath of the program.
TaskModelHeader taskModelHeaderOf(const Capture& capture, const ProgramState& state);

struct TaskModelSaveResult {
    std::vector<std::filesystem::path> written;
    // Set when N.log exists but could not be brought up to date; the other
    // files are written all the same.
    std::string logUpdateError;
};

// What one save writes into N.usi and the scenario files, and the
// task-model tree rebuilt from the former; nothing is written to disk.
// Updates state as the writers do. Throws Error naming usiName when the
// written model cannot be read back.
struct TaskModelTexts {
    std::string usi;
    std::string scenario;
    std::unique_ptr<TreeNode> rebuilt;
};
TaskModelTexts taskModelTexts(
    const TreeNode& taskTree, const TaskModelHeader& header, TaskModelWriterState& state, const std::string& usiName);

// The whole save into folder for project `name`: closes processedDocument
// with "</simulation>" when it does not end with it, writes N.events, N.usi
// (and rebuilds taskTree from it), "_scenario.xml" and N_scenario.xml, N.tree,
// and updates N.log when it exists. The files are written atomically and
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

// The processed simulation document as the save writes it: the header first
// (the simulation header when the document is empty), the mapped event
// lines with their values made safe, and one closing "</simulation>" last,
// also when events were mapped after an earlier save had closed it.
std::vector<std::string> closedProcessedDocument(
    const std::vector<std::string>& processedDocument, const std::string& simulationHeader);

} // namespace gestalo::core
