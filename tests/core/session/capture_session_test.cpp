#include "core/session/capture_session.h"
#include "core/session/session_save.h"

#include "core/base/tree_text.h"
#include "core/capture/event_records.h"
#include "core/editor/task_mapping.h"
#include "core/editor/task_model_reader.h"
#include "core/editor/task_model_test_support.h"
#include "core/storage/project_reader.h"
#include "core/storage/storage_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace gestalo::core;
using namespace gestalo::testing_support;
using testing::HasSubstr;

namespace {

class ModifiedCounter final : public CaptureListener {
public:
    void modifiedChanged() override { ++changes; }
    int changes = 0;
};

struct ModifiedCase {
    const char* name;
    std::function<void(CaptureSession&)> steps;
    bool modified;
};

void PrintTo(const ModifiedCase& c, std::ostream* os) { *os << c.name; }

class SessionModified : public testing::TestWithParam<ModifiedCase> { };

TEST_P(SessionModified, FollowsEditsSavesAndUndo)
{
    CaptureSession session;
    GetParam().steps(session);
    EXPECT_EQ(session.isModified(), GetParam().modified);
}

void recordOne(CaptureSession& s)
{
    AddEventsNode(s.capture(), { .id = "0", .time = "0", .type = "LeftButtonDown", .x = "1", .y = "2", .key = "-1" });
}

INSTANTIATE_TEST_SUITE_P(Steps, SessionModified,
    testing::Values(ModifiedCase { "new_and_empty", [](CaptureSession&) {}, false },
        ModifiedCase { "a_recorded_event", recordOne, true },
        ModifiedCase { "recorded_then_saved",
            [](CaptureSession& s) {
                recordOne(s);
                s.markSaved();
            },
            false },
        ModifiedCase { "an_edit", [](CaptureSession& s) { s.setEditPosition(1); }, true },
        ModifiedCase { "an_edit_undone",
            [](CaptureSession& s) {
                s.setEditPosition(1);
                s.setEditPosition(0);
            },
            false },
        ModifiedCase { "undone_past_the_save",
            [](CaptureSession& s) {
                s.setEditPosition(2);
                s.markSaved();
                s.setEditPosition(1);
            },
            true },
        ModifiedCase { "back_at_the_save",
            [](CaptureSession& s) {
                s.setEditPosition(2);
                s.markSaved();
                s.setEditPosition(1);
                s.setEditPosition(2);
            },
            false },
        // Clearing the history must not make unsaved edits look saved.
        ModifiedCase { "history_cleared_with_edits",
            [](CaptureSession& s) {
                s.setEditPosition(3);
                s.editHistoryCleared();
            },
            true },
        ModifiedCase { "history_cleared_after_a_save",
            [](CaptureSession& s) {
                s.setEditPosition(3);
                s.markSaved();
                s.editHistoryCleared();
            },
            false },
        // Work no undo takes back stays modified whatever the history does.
        ModifiedCase { "unrecorded_change_then_undo",
            [](CaptureSession& s) {
                s.markModified();
                s.setEditPosition(1);
                s.setEditPosition(0);
            },
            true }),
    [](const testing::TestParamInfo<ModifiedCase>& info) { return std::string(info.param.name); });

TEST(SessionModifiedNotice, IsSentOnlyWhenTheStateChanges)
{
    CaptureSession session;
    ModifiedCounter counter;
    session.capture().addListener(counter);
    recordOne(session);
    recordOne(session);
    session.setEditPosition(1);
    EXPECT_EQ(counter.changes, 1);
    session.markSaved();
    session.markSaved();
    EXPECT_EQ(counter.changes, 2);
    session.capture().removeListener(counter);
}

struct SaveDestinationCase {
    const char* name;
    std::function<void(const fs::path& folder)> prepare;
    SaveDestination expected;
};

void PrintTo(const SaveDestinationCase& c, std::ostream* os) { *os << c.name; }

class SaveDestinationTest : public testing::TestWithParam<SaveDestinationCase> { };

TEST_P(SaveDestinationTest, TellsWhatTheChosenFolderHolds)
{
    TempFolder temp;
    const fs::path folder = temp.path() / "Shop";
    GetParam().prepare(folder);
    EXPECT_EQ(saveDestination(ProjectPaths::forChosenPath(folder.string())), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, SaveDestinationTest,
    testing::Values(SaveDestinationCase { "missing", [](const fs::path&) {}, SaveDestination::New },
        SaveDestinationCase { "empty", [](const fs::path& f) { fs::create_directory(f); }, SaveDestination::New },
        SaveDestinationCase { "a_project",
            [](const fs::path& f) {
                fs::create_directory(f);
                putFile(f / "Shop.xml", "<simulation/>");
            },
            SaveDestination::HoldsProject },
        SaveDestinationCase { "other_files",
            [](const fs::path& f) {
                fs::create_directory(f);
                putFile(f / "thesis.odt", "mine");
            },
            SaveDestination::HoldsOtherFiles },
        SaveDestinationCase {
            "a_plain_file", [](const fs::path& f) { putFile(f, "x"); }, SaveDestination::HoldsOtherFiles }),
    [](const testing::TestParamInfo<SaveDestinationCase>& info) { return std::string(info.param.name); });

const std::string kModel = "<taskmodel id=\"7\" name=\"Shop\">\n"
                           "  <task id=\"t1\" name=\"Pay\" type=\"abstraction\">\n"
                           "    <task id=\"t2\" name=\"Card\" type=\"interaction\"/>\n"
                           "  </task>\n"
                           "</taskmodel>\n";

// A recorded, saved capture with a task model and a report log: what an
// analyst has after a recording and Load Task Model.
class SessionSave : public testing::Test {
protected:
    SessionSave()
    {
        SmallCapture small;
        Capture& capture = session.capture();
        capture.setSimulationLines(small.capture.simulationLines());
        gestalo::testing_support::addRecordedPair(capture);
        for (const TSnap& snap : small.list)
            session.bitmapList().append(snap);
        session.reportLog().setLines({ "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<SimulationReport>",
            "<mousePress accuracy =\"-1\" missRate=\"-1\"/>", "<simActions>",
            "<action id=\"event1\" type=\"mousePress\" time=\"10\" valid=\"1\" />", "</simActions>",
            "</SimulationReport>" });
        putFile(temp.path() / "shop.usi", kModel);
        loadTaskModel(capture.taskTree(), temp.path() / "shop.usi");
        save(folder);
    }

    void save(const fs::path& where)
    {
        const ProjectContent content = collectProjectContent(session, state);
        SaveOutcome outcome = writeProject(
            content, ProjectPaths::forChosenPath(where.string()), temp.path() / "no-profile", {}, FileSync::None);
        finishSave(outcome, session);
    }

    // What opening the folder again shows.
    std::unique_ptr<CaptureSession> reopen(const fs::path& where)
    {
        auto opened = std::make_unique<CaptureSession>();
        applyProject(readProject(where / (where.filename().string() + ".xml")), opened->capture(), opened->bitmapList(),
            opened->project(), opened->reportLog());
        return opened;
    }

    TreeNode* task(const std::string& id)
    {
        return gestalo::testing_support::taskWithId(session.capture().taskTree(), id);
    }

    void mapEvent(int event, const std::string& taskId)
    {
        Capture& capture = session.capture();
        TreeNode* target = task(taskId);
        ASSERT_TRUE(target) << taskId;
        applyTaskMapping(
            planTaskMapping({ &capture.eventTree().child(event) }, capture.simulationLines(), capture.MemoHidden),
            *target, capture.MemoHidden);
    }

    TempFolder temp;
    fs::path folder = temp.path() / "proj";
    ProgramState state;
    CaptureSession session;
};

TEST_F(SessionSave, ATaskModelSaveIsKeptByTheNextSaveOfAnyKindAndByReopening)
{
    ASSERT_FALSE(session.isModified());
    // Event 0 is no longer valid; it goes onto the task that has a subtask.
    Capture& capture = session.capture();
    capture.eventTree().child(0).forEachDescendant([](const TreeNode& node, int) {
        if (node.text() == "valid=\"1\"")
            const_cast<TreeNode&>(node).setText("valid=\"0\"");
    });
    mapEvent(0, "t1");
    const TaskModelUpdate update = updateTaskModel(session, state);
    EXPECT_EQ(update.logUpdateError, "");
    EXPECT_TRUE(session.isModified());
    const std::vector<std::string> evaluated = session.reportLog().lines();
    EXPECT_EQ(evaluated[2], "<mousePress accuracy=\"0\" missRate=\"1\" />")
        << "the evaluation is the capture's own log now";
    save(folder);
    EXPECT_FALSE(session.isModified());

    // Save as into a new folder writes every file the project has.
    const fs::path copy = temp.path() / "copy";
    save(copy);
    for (const char* name : { "copy.tsk", "copy.usi", "copy.events", "copy_scenario.xml", "_scenario.xml" })
        EXPECT_TRUE(fs::exists(copy / name)) << name;
    EXPECT_THAT(fileText(copy / "copy.events"), HasSubstr("id=\"event"));

    for (const fs::path& where : { folder, copy }) {
        SCOPED_TRACE(where.string());
        const std::unique_ptr<CaptureSession> opened = reopen(where);
        EXPECT_EQ(treeText(opened->capture().taskTree()), treeText(session.capture().taskTree()));
        EXPECT_EQ(treeText(opened->capture().eventTree()), treeText(session.capture().eventTree()));
        EXPECT_EQ(opened->reportLog().lines(), evaluated);
        EXPECT_EQ(opened->capture().MemoHidden, session.capture().MemoHidden);
    }
    // The event stays under the task it was dropped on, not under its subtask.
    const std::string tree = treeText(session.capture().taskTree());
    const size_t event = tree.find("\t\tevent");
    const size_t subtask = tree.find("id=\"t2\"");
    ASSERT_NE(event, std::string::npos) << tree;
    EXPECT_LT(event, subtask) << tree;
}

TEST_F(SessionSave, ALogThatDoesNotParseIsReportedAndKept)
{
    session.reportLog().setLines({ "<SimulationReport>", "<simActions>" });
    const TaskModelUpdate update = updateTaskModel(session, state);
    EXPECT_NE(update.logUpdateError, "");
    EXPECT_THAT(session.reportLog().lines(), testing::ElementsAre("<SimulationReport>", "<simActions>"));
}

TEST_F(SessionSave, DeletingTheTaskTreeRemovesItsFilesSoReopeningDoesNotBringItBack)
{
    session.capture().taskTree().clearChildren();
    session.capture().notifyTaskTreeReset();
    session.markModified();
    save(folder);
    EXPECT_FALSE(fs::exists(folder / "proj.tsk"));
    EXPECT_FALSE(reopen(folder)->capture().taskTree().hasChildren());
}

} // namespace
