#include "core/editor/task_model_save.h"

#include "core/capture/capture.h"
#include "core/editor/report_log_update.h"
#include "core/editor/scenario_writer.h"
#include "core/editor/task_model_reader.h"
#include "core/editor/task_model_writer.h"
#include "core/editor/xml_line_escaping.h"
#include "core/shell/error.h"
#include "core/shell/program_state.h"
#include "core/storage/tree_text.h"
#include "core/storage/xml_text.h"

#include <pugixml.hpp>

namespace gestalo::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kClosingLine = "</simulation>";

std::string rootLine(const std::string& simulationHeader)
{
    if (tagName(simulationHeader) == "simulation") {
        if (std::optional<std::string> tag = wellFormedTagLine(simulationHeader, TagEnd::Start))
            return *tag;
    }
    return "<simulation>";
}

} // namespace

TaskModelHeader taskModelHeaderOf(const Capture& capture, const ProgramState& state)
{
    TaskModelHeader header;
    header.LabelID = capture.LabelID;
    header.LabelName = capture.LabelName;
    header.LabelDescription = capture.LabelDescription;
    header.LabelCaptureArea = capture.LabelCaptureArea;
    header.LabelResolution = capture.LabelResolution;
    header.XMLScreenDiagonal = state.XMLScreenDiagonal;
    header.ActiveTaskModelpath = state.ActiveTaskModelpath;
    if (!capture.simulationLines().empty())
        header.simulationHeader = capture.simulationLines().front();
    return header;
}

std::vector<std::string> closedProcessedDocument(
    const std::vector<std::string>& processedDocument, const std::string& simulationHeader)
{
    std::vector<std::string> lines;
    lines.reserve(processedDocument.size() + 2);
    bool rootOpen = false;
    for (size_t i = 0; i < processedDocument.size(); ++i) {
        const std::string& line = processedDocument[i];
        // Events mapped after a save follow its closing line; the one closing line goes last.
        if (line == kClosingLine)
            continue;
        if (!rootOpen) {
            if (i == 0 && line.rfind("<?xml", 0) == 0 && line.find("?>") != std::string::npos) {
                lines.push_back(line);
                continue;
            }
            rootOpen = true;
            if (tagName(line) == "simulation") {
                if (std::optional<std::string> tag = wellFormedTagLine(line, TagEnd::Start)) {
                    lines.push_back(std::move(*tag));
                    continue;
                }
            }
            lines.push_back(rootLine(simulationHeader));
        }
        std::optional<std::string> tag;
        if (!line.empty() && line[0] == '<')
            tag = wellFormedTagLine(line, TagEnd::Empty);
        lines.push_back(tag ? std::move(*tag) : storedCharacterData(line));
    }
    if (!rootOpen)
        lines.push_back(rootLine(simulationHeader));
    lines.emplace_back(kClosingLine);
    return lines;
}

TaskModelTexts taskModelTexts(
    const TreeNode& taskTree, const TaskModelHeader& header, TaskModelWriterState& state, const std::string& usiName)
{
    TaskModelTexts texts;
    texts.usi = joinLines(SaveTreeViewToXML3(taskTree, header, state));
    pugi::xml_document model;
    parseXmlText(model, texts.usi, usiName);
    texts.rebuilt = std::make_unique<TreeNode>();
    try {
        XMLToTree(model.document_element(), *texts.rebuilt);
    } catch (const Error& e) {
        throw Error("\"" + usiName + "\": " + e.what());
    }
    // Written from the rebuilt tree, where mapped events are element nodes.
    texts.scenario = joinLines(SaveTreeViewToXML4(*texts.rebuilt, header, state));
    return texts;
}

TaskModelSaveResult saveTaskModel(const fs::path& folder, const std::string& name, TreeNode& taskTree,
    std::vector<std::string>& processedDocument, const TreeNode& eventTree, const TaskModelHeader& header,
    TaskModelWriterState& state)
{
    return saveTaskModel(folder, name, taskTree, processedDocument, eventTree, header, state, FileSync::Flush);
}

TaskModelSaveResult saveTaskModel(const fs::path& folder, const std::string& name, TreeNode& taskTree,
    std::vector<std::string>& processedDocument, const TreeNode& eventTree, const TaskModelHeader& header,
    TaskModelWriterState& state, FileSync sync)
{
    // Everything is staged first and renamed together at the end: a save
    // that fails on the way leaves the previous files, the trees and the
    // writer state as they were.
    TaskModelSaveResult result;
    AtomicFileSet files(sync);
    auto stage = [&](const fs::path& path, std::string_view text) {
        files.stage(path, text);
        result.written.push_back(path);
    };
    TaskModelWriterState next = state;

    std::vector<std::string> events = closedProcessedDocument(processedDocument, header.simulationHeader);
    stage(folder / (name + ".events"), joinLines(events));

    const fs::path usiFile = folder / (name + ".usi");
    TaskModelTexts texts = taskModelTexts(taskTree, header, next, usiFile.string());
    stage(usiFile, texts.usi);
    stage(folder / "_scenario.xml", texts.scenario);
    stage(folder / (name + "_scenario.xml"), texts.scenario);

    stage(folder / (name + ".tree"), treeText(eventTree));

    const fs::path logFile = folder / (name + ".log");
    std::error_code ec;
    if (fs::exists(logFile, ec)) {
        std::string updated;
        try {
            updated = updatedReportLogText(
                readTextFile(logFile, kMaxProjectFileBytes), countValidFlags(eventTree), logFile.string());
        } catch (const Error& e) {
            result.logUpdateError = e.what();
        }
        if (result.logUpdateError.empty())
            stage(logFile, updated);
    }

    files.commit();
    processedDocument = std::move(events);
    adoptChildren(taskTree, std::move(texts.rebuilt));
    state = next;
    return result;
}

} // namespace gestalo::core
