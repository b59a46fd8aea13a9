#include "core/editor/task_model_save.h"

#include "core/base/error.h"
#include "core/base/program_state.h"
#include "core/base/tree_text.h"
#include "core/base/xml_text.h"
#include "core/capture/capture.h"
#include "core/editor/report_log_update.h"
#include "core/editor/scenario_writer.h"
#include "core/editor/task_model_reader.h"
#include "core/editor/task_model_writer.h"
#include "core/editor/xml_line_escaping.h"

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

TaskModelHeader taskModelHeaderOf(const Capture& capture, const OpenProject& project, const ProgramState& state)
{
    TaskModelHeader header;
    header.LabelID = capture.LabelID;
    header.LabelName = capture.LabelName;
    header.LabelDescription = capture.LabelDescription;
    header.LabelCaptureArea = capture.LabelCaptureArea;
    header.LabelResolution = capture.LabelResolution;
    header.XMLScreenDiagonal = state.XMLScreenDiagonal;
    header.ActiveTaskModelpath = project.ActiveTaskModelpath;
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

TaskModelTexts composeTaskModel(const TreeNode& taskTree, const std::vector<std::string>& processedDocument,
    const TaskModelHeader& header, const TaskModelWriterState& state, const std::string& usiFileName)
{
    TaskModelTexts texts;
    texts.next = state;
    texts.events = closedProcessedDocument(processedDocument, header.simulationHeader);
    texts.usiText = joinLines(SaveTreeViewToXML3(taskTree, header, texts.next));
    pugi::xml_document model;
    parseXmlText(model, texts.usiText, usiFileName);
    texts.rebuiltTaskTree = std::make_unique<TreeNode>();
    try {
        XMLToTree(model.document_element(), *texts.rebuiltTaskTree);
    } catch (const Error& e) {
        throw Error("\"" + usiFileName + "\": " + e.what());
    }
    texts.scenarioText = joinLines(SaveTreeViewToXML4(*texts.rebuiltTaskTree, header, texts.next));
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
    const fs::path usiFile = folder / (name + ".usi");
    TaskModelTexts texts = composeTaskModel(taskTree, processedDocument, header, state, usiFile.string());
    stage(folder / (name + ".events"), joinLines(texts.events));
    stage(usiFile, texts.usiText);
    stage(folder / "_scenario.xml", texts.scenarioText);
    stage(folder / (name + "_scenario.xml"), texts.scenarioText);
    stage(folder / (name + ".tree"), treeText(eventTree));
    // An open takes the task tree from N.tsk: without it the mapping is gone.
    stage(folder / (name + ".tsk"), treeText(*texts.rebuiltTaskTree));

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
    processedDocument = std::move(texts.events);
    adoptChildren(taskTree, std::move(texts.rebuiltTaskTree));
    state = texts.next;
    return result;
}

} // namespace gestalo::core
