#include "core/editor/task_mapping.h"

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/base/program_state.h"
#include "core/base/tree_node.h"
#include "core/capture/capture.h"
#include "core/capture/event_records.h"
#include "core/editor/event_caption.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace gestalo::core;
namespace fs = std::filesystem;

namespace {

TEST(TaskDrop, OnlyATaskNodeTakesEventsAndASelfDragChangesNothing)
{
    struct Case {
        const char* name;
        bool selfDrag;
        const char* target; // nullptr: no node under the pointer
        TaskDrop outcome;
        bool selfDragAfter;
    };
    const Case cases[] = {
        { "task", false, "task", TaskDrop::Mapped, false },
        { "root", false, "taskmodel", TaskDrop::Refused, false },
        { "attribute", false, "name=\"Pay\"", TaskDrop::Refused, false },
        { "not exactly task", false, "task ", TaskDrop::Refused, false },
        { "mapped event", false, "<event  id=\"event1\"/>", TaskDrop::Refused, false },
        { "no node", false, nullptr, TaskDrop::Refused, false },
        { "self drag on a task", true, "task", TaskDrop::Ignored, true },
        { "self drag on nothing", true, nullptr, TaskDrop::Ignored, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramState state;
        state.SelfDrag = c.selfDrag;
        TreeNode node(c.target ? c.target : "");
        EXPECT_EQ(taskDropOutcome(state, c.target ? &node : nullptr), c.outcome);
        EXPECT_EQ(state.SelfDrag, c.selfDragAfter);
    }
}

class TaskMappingTest : public ::testing::Test {
protected:
    TaskMappingTest()
    {
        for (int n = 1; n <= 3; ++n)
            events.push_back(AddEventsNode(capture,
                { .id = std::to_string(n),
                    .time = std::to_string(n * 10),
                    .type = "LeftButtonDown",
                    .x = "5",
                    .y = "6",
                    .key = "" }));
        task = &model.addChild("task");
        task->addChild("id=\"t1\"");
    }

    // The line a drop of event n adds.
    static std::string line(int n)
    {
        return "<event  id=\"event" + std::to_string(n) + "\" time=\"" + std::to_string(n * 10)
            + "\" type=\"LeftButtonDown\" description=\" \" x=\"5\" y=\"6\" key=\"-1\" text=\"0\" before=\"\" "
              "after=\"\" x1=\"\" y1=\"\" x2=\"\" y2=\"\" fail=\"0\" immersive=\"0\" valid=\"1\"/>";
    }

    TreeNode* row(int event, int child) const { return &events[static_cast<size_t>(event - 1)]->child(child); }

    Capture capture;
    std::vector<TreeNode*> events;
    TreeNode model { "taskmodel" };
    TreeNode* task = nullptr;
};

TEST_F(TaskMappingTest, AddsOneChildAndOneLinePerSelectedNodeAndTakesThemBack)
{
    const std::string header = "<simulation id=\"c1\" name=\"Shop\">";
    struct Case {
        const char* name;
        std::vector<int> selected; // event numbers in selection order
        std::vector<std::string> simulation;
        std::vector<std::string> processedBefore;
        std::vector<std::string> processedAfter;
    };
    const std::vector<Case> cases = {
        { "empty document gets the header first", { 2, 1 }, { header, "<task/>" }, {}, { header, line(2), line(1) } },
        { "header only once", { 3 }, { header }, { header, line(1) }, { header, line(1), line(3) } },
        { "a saved document stays closed", { 3 }, { header }, { header, line(1), "</simulation>" },
            { header, line(1), line(3), "</simulation>" } },
        { "no simulation line: no header", { 1 }, {}, {}, { line(1) } },
        { "nothing selected", {}, { header }, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TreeNode*> selection;
        for (int n : c.selected)
            selection.push_back(events[static_cast<size_t>(n - 1)]);
        std::vector<std::string> processed = c.processedBefore;

        const TaskMapping mapping = planTaskMapping(selection, c.simulation, processed);
        applyTaskMapping(mapping, *task, processed);
        EXPECT_EQ(processed, c.processedAfter);
        ASSERT_EQ(task->childCount(), 1 + static_cast<int>(c.selected.size()));
        for (size_t i = 0; i < c.selected.size(); ++i)
            EXPECT_EQ(task->child(1 + static_cast<int>(i)).text(), line(c.selected[i]));

        revertTaskMapping(mapping, *task, processed);
        EXPECT_EQ(processed, c.processedBefore);
        ASSERT_EQ(task->childCount(), 1);
        EXPECT_EQ(task->child(0).text(), "id=\"t1\"");
    }
}

// A drop of attribute rows once added a bare "/>", which a save turned
// into the task's only text.
TEST_F(TaskMappingTest, RowsOfTheSelectionMapTheirEventOnce)
{
    const std::string header = "<simulation id=\"c1\">";
    struct Case {
        const char* name;
        std::vector<TreeNode*> selected;
        std::vector<int> mapped; // event numbers
    };
    const Case cases[] = {
        { "one attribute row", { row(2, 3) }, { 2 } },
        { "rows of two events", { row(3, 0), row(1, 16) }, { 3, 1 } },
        { "an event with its own rows", { events[0], row(1, 2), row(1, 5) }, { 1 } },
        { "a row before its event", { row(3, 1), events[0], events[2] }, { 3, 1 } },
        { "nothing selected", {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TaskMapping mapping = planTaskMapping(c.selected, { header }, {});
        std::vector<std::string> lines;
        for (int n : c.mapped)
            lines.push_back(line(n));
        EXPECT_EQ(mapping.childTexts, lines);
        if (!lines.empty())
            lines.insert(lines.begin(), header);
        EXPECT_EQ(mapping.lines, lines);
    }
}

TEST_F(TaskMappingTest, TypedTextStaysInsideItsAttribute)
{
    const char* const typed[] = { "x id=\"3", "a\" valid=\"0", "say \"hi\" <b> & more", "x=\"1\" y=\"2\"/>" };
    for (const char* description : typed) {
        SCOPED_TRACE(description);
        // The description row holds the typed text as it is.
        row(1, 3)->setText("description=\"" + std::string(description) + "\"");
        const TaskMapping mapping = planTaskMapping({ events[0] }, {}, {});
        ASSERT_EQ(mapping.childTexts.size(), 1u);

        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(mapping.childTexts[0].c_str())) << mapping.childTexts[0];
        const pugi::xml_node event = document.document_element();
        EXPECT_STREQ(event.attribute("description").value(), description);
        EXPECT_STREQ(event.attribute("id").value(), "event1");
        EXPECT_STREQ(event.attribute("x").value(), "5");
        EXPECT_STREQ(event.attribute("valid").value(), "1");
        EXPECT_EQ(std::distance(event.attributes_begin(), event.attributes_end()), kAttributeChildCount);
    }
}

TEST_F(TaskMappingTest, TwoDropsUndoneInTurnLeaveTheFirstOne)
{
    const std::vector<std::string> simulation { "<simulation id=\"c1\">" };
    std::vector<std::string> processed;
    const TaskMapping first = planTaskMapping({ events[0] }, simulation, processed);
    applyTaskMapping(first, *task, processed);
    const TaskMapping second = planTaskMapping({ events[1], events[2] }, simulation, processed);
    applyTaskMapping(second, *task, processed);
    EXPECT_EQ(processed.size(), 4u);

    revertTaskMapping(second, *task, processed);
    EXPECT_EQ(processed, (std::vector<std::string> { simulation[0], line(1) }));
    EXPECT_EQ(task->childCount(), 2);
    // Redone, it lands where it was.
    applyTaskMapping(second, *task, processed);
    EXPECT_EQ(processed, (std::vector<std::string> { simulation[0], line(1), line(2), line(3) }));
}

struct Folder {
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "gestalo-taskmodel-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

TEST(TaskModelCopy, CopiesUnderItsOwnNameReplacingAndLeavesTheSameFileAlone)
{
    Folder tmp;
    fs::create_directories(tmp.path / "chosen");
    fs::create_directories(tmp.path / "project");
    const fs::path source = tmp.path / "chosen" / "Shop.usi";
    writeFileAtomically(source, "<taskmodel/>\r\n", FileSync::None);
    writeFileAtomically(tmp.path / "project" / "Shop.usi", "older", FileSync::None);

    const fs::path copy = copyTaskModelIntoFolder(source, tmp.path / "project");
    EXPECT_EQ(copy, tmp.path / "project" / "Shop.usi");
    EXPECT_EQ(readTextFile(copy, 1000), "<taskmodel/>\r\n");

    // Chosen from the project folder itself, spelled another way.
    EXPECT_EQ(copyTaskModelIntoFolder(tmp.path / "project" / "." / "Shop.usi", tmp.path / "project"),
        tmp.path / "project" / "Shop.usi");
    EXPECT_EQ(readTextFile(copy, 1000), "<taskmodel/>\r\n");
}

TEST(TaskModelCopy, AFailureNamesBothFilesAndLeavesTheOldCopy)
{
    Folder tmp;
    const fs::path source = tmp.path / "Shop.usi";
    writeFileAtomically(source, "<taskmodel/>", FileSync::None);
    try {
        copyTaskModelIntoFolder(source, tmp.path / "missing");
        FAIL() << "no error";
    } catch (const Error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(source.string()), std::string::npos) << message;
        EXPECT_NE(message.find((tmp.path / "missing" / "Shop.usi").string()), std::string::npos) << message;
    }
    fs::create_directories(tmp.path / "project");
    writeFileAtomically(tmp.path / "project" / "Gone.usi", "older", FileSync::None);
    EXPECT_THROW(copyTaskModelIntoFolder(tmp.path / "Gone.usi", tmp.path / "project"), Error);
    EXPECT_EQ(readTextFile(tmp.path / "project" / "Gone.usi", 100), "older");
}

TEST(TaskTreeCaption, TasksByNameAndMappedEventsAsTheEventTreeShowsThem)
{
    Capture capture;
    TreeNode* key = AddEventsNode(capture,
        { .id = "7",
            .time = "70",
            .type = "KeyDown",
            .description = "typed \"a\"",
            .x = "",
            .y = "",
            .key = "97",
            .text = "1" });
    TreeNode* click = AddEventsNode(
        capture, { .id = "12", .time = "90", .type = "LeftButtonDown", .x = "500", .y = "400", .key = "" });
    TreeNode root;
    TreeNode& named = root.addChild("task");
    named.addChild("id=\"t1\"");
    named.addChild("name=\"Log in\"");
    TreeNode& unnamed = root.addChild("task");
    unnamed.addChild("type=\"abstraction\"");
    TreeNode& rebuilt = root.addChild("event");
    rebuilt.addChild("id=\"event3\"");
    rebuilt.addChild("type=\"RightButtonUp\"");
    rebuilt.addChild("x=\"1\"");
    rebuilt.addChild("y=\"2\"");

    struct Case {
        const char* name;
        const TreeNode& node;
        std::string caption;
    };
    const TreeNode keyLine(TakeString(*key));
    const TreeNode clickLine(TakeString(*click));
    const TreeNode attributesOnly(" before=\"\"/>");
    const TreeNode noType("<event  id=\"event4\"/>");
    const Case cases[] = {
        { "named task", named, "task: Log in" },
        { "task without a name", unnamed, "task" },
        { "dropped key event", keyLine, "7 KeyDown 'a'" },
        { "dropped click", clickLine, "12 LeftButtonDown (500, 400)" },
        { "event rebuilt by a save", rebuilt, "3 RightButtonUp (1, 2)" },
        { "dropped attribute child", attributesOnly, " before=\"\"/>" },
        { "event line without a kind", noType, "<event  id=\"event4\"/>" },
        { "attribute", named.child(1), "name=\"Log in\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(taskTreeCaption(c.node), c.caption);
    }
    EXPECT_EQ(named.text(), "task");
}

} // namespace
