#include "core/editor/task_mapping.h"

#include "core/capture/capture.h"
#include "core/capture/event_records.h"
#include "core/editor/event_caption.h"
#include "core/editor/tree_node.h"
#include "core/shell/error.h"
#include "core/shell/program_state.h"
#include "core/storage/atomic_file.h"

#include <gtest/gtest.h>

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
            events.push_back(AddEventsNode(capture, "event", std::to_string(n), std::to_string(n * 10),
                "LeftButtonDown", "5", "6", "", "0", "0", "0", "1", " "));
        task = &model.addChild("task");
        task->addChild("id=\"t1\"");
    }

    std::string line(int n) const { return TakeString(*events[static_cast<size_t>(n - 1)]); }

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
    TreeNode* key
        = AddEventsNode(capture, "event", "7", "70", "KeyDown", "", "", "97", "1", "0", "0", "1", "typed \"a\"");
    TreeNode* click
        = AddEventsNode(capture, "event", "12", "90", "LeftButtonDown", "500", "400", "", "0", "0", "0", "1", " ");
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
