// scenario_save_10000_mapped_ms: the whole task-model save (processed
// document, task model file and its rebuild, both scenario files, event
// tree, report log) of a model of 200 tasks with 10,000 mapped events, into
// a temporary folder, median of five runs. The disk flush the program asks
// for is included; the figure without it is printed beside it, since the
// flush also waits for whatever else the machine is writing.

#include "figures.h"

#include "core/base/atomic_file.h"
#include "core/base/tree_text.h"
#include "core/capture/capture.h"
#include "core/capture/event_records.h"
#include "core/editor/task_model_save.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace gestalo::core;
namespace fs = std::filesystem;

constexpr int kTasks = 200;
constexpr int kEvents = 10000;
constexpr int kRuns = 5;

struct Workload {
    Capture capture;
    std::unique_ptr<TreeNode> taskTree = std::make_unique<TreeNode>();
    std::vector<std::string> processed;
    std::string log;
    TaskModelHeader header;
};

void build(Workload& w)
{
    w.header.LabelID = "12345";
    w.header.LabelName = "Shop";
    w.header.LabelDescription = "Buying a book";
    w.header.LabelCaptureArea = "x=\"0\" y=\"0\" w=\"1920\" h=\"1080\"";
    w.header.LabelResolution = "resw=\"1920\" resh=\"1080\"";
    w.header.ActiveTaskModelpath = "/models/shop.usi";
    w.header.simulationHeader = "<simulation id=\"12345\" name=\"Shop\"  x=\"0\" y=\"0\" w=\"1920\" h=\"1080\" "
                                "description=\"Buying a book\" resw=\"1920\" resh=\"1080\">";

    const char* kinds[] = { "LeftButtonDown", "LeftButtonUp", "KeyDown", "KeyUp" };
    w.log = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimulationReport>\r\n";
    for (const char* group :
        { "mousePress", "mouseRelease", "keyboardPress", "keyboardRelease", "joystickBtnPress", "joystickBtnRelease" })
        w.log += std::string("<") + group + " accuracy =\"-1\" missRate=\"-1\"/>\r\n";
    w.log += "<simActions>\r\n";
    for (int i = 0; i < kEvents; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string kind = kinds[i % 4];
        const bool key = kind.rfind("Key", 0) == 0;
        AddEventsNode(w.capture,
            { .id = n,
                .time = std::to_string(i * 40),
                .type = kind,
                .x = key ? "" : "640",
                .y = key ? "" : "480",
                .key = key ? "97" : "",
                .valid = i % 10 == 3 ? "0" : "1" });
        w.log += "<action id=\"event" + n + "\" type=\"mousePress\" time=\"" + std::to_string(i * 40)
            + "\" valid=\"1\" fail=\"0\" immersive=\"0\" text=\"0\" x=\"640\" y=\"480\" button=\"left\" />\r\n";
    }
    w.log += "</simActions>\r\n</SimulationReport>\r\n";

    TreeNode& root = w.taskTree->addChild("taskmodel", 3);
    root.addChild("id=\"shop\"");
    root.addChild("name=\"Shop\"");
    w.processed.push_back(w.header.simulationHeader);
    for (int t = 0; t < kTasks; ++t) {
        TreeNode& task = root.addChild("task", 1);
        task.addChild("id=\"t" + std::to_string(t) + "\"");
        task.addChild("name=\"Task " + std::to_string(t) + "\"");
        task.addChild(t % 2 ? "type=\"interaction\"" : "type=\"abstraction\"");
        for (int e = t * (kEvents / kTasks); e < (t + 1) * (kEvents / kTasks); ++e) {
            std::string mapped = TakeString(w.capture.eventTree().child(e));
            task.addChild(mapped);
            w.processed.push_back(std::move(mapped));
        }
    }
    for (int t = 0; t + 1 < kTasks; ++t) {
        TreeNode& enabling = root.addChild("enabling", 2);
        enabling.addChild("source").addChild("sourceId=\"t" + std::to_string(t) + "\"");
        enabling.addChild("target").addChild("targetId=\"t" + std::to_string(t + 1) + "\"");
    }
}

double medianSaveMs(Workload& w, const fs::path& folder, FileSync sync)
{
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        // Each run saves the model as first mapped: the save replaces the tree by the rebuilt one.
        TreeNode taskTree;
        adoptChildren(taskTree, parseTreeText(treeText(*w.taskTree), "model"));
        std::vector<std::string> processed = w.processed;
        writeFileAtomically(folder / "N.log", w.log, FileSync::None);
        TaskModelWriterState state;

        const auto start = std::chrono::steady_clock::now();
        saveTaskModel(folder, "N", taskTree, processed, w.capture.eventTree(), w.header, state, sync);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

void printScenarioFigures()
{
    std::string pattern = (fs::temp_directory_path() / "gestalo-scenario-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "scenario figures: no temporary folder\n");
        return;
    }
    const fs::path folder = pattern;
    Workload w;
    build(w);
    try {
        std::printf("scenario_save_10000_mapped_ms: %.1f\n", medianSaveMs(w, folder, FileSync::Flush));
        std::printf("scenario_save_10000_mapped_target_ms: 1000\n");
        std::printf("scenario_save_10000_mapped_nosync_ms: %.1f\n", medianSaveMs(w, folder, FileSync::None));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scenario figures: %s\n", e.what());
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}
