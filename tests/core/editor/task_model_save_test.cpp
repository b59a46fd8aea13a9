/*
 * Tests how a task model is saved. A fixture builds a capture with two recorded events and a
 * loaded model. It maps events onto tasks with planTaskMapping and applyTaskMapping, then calls
 * saveTaskModel into a temporary folder and checks the written files, the rebuilt task tree,
 * MemoHidden and the writer state. Within one test every save shares one TaskModelWriterState, so
 * a second save starts from what the first left. Parameterized and random suites check
 * closedProcessedDocument, and they check that two saves in a row keep every task and event. Those
 * saves go either through saveTaskModel on disk or through composeTaskModel in memory. xmlProblem
 * from the support header is the well-formedness check throughout.
 */
#include "core/editor/task_model_save.h"

#include "core/base/error.h"
#include "core/base/program_state.h"
#include "core/base/tree_text.h"
#include "core/base/xml_text.h"
#include "core/capture/capture.h"
#include "core/capture/event_records.h"
#include "core/editor/task_mapping.h"
#include "core/editor/task_model_reader.h"
#include "core/editor/task_model_test_support.h"
#include "core/storage/storage_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace gestalo::core;
using namespace gestalo::testing_support;

namespace {

// t2 is nested inside t1, and t3's name holds an escaped ampersand. The scenario expectations
// below show that t2 is written as a sibling taskrule after t1 and that the name stays escaped as
// "Buy &amp; pay".
const std::string kModel = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<taskmodel id=\"7\" name=\"Shop\">\n"
                           "  <task id=\"t1\" name=\"Log in\" type=\"abstraction\">\n"
                           "    <task id=\"t2\" name=\"Type name\" type=\"interaction\"/>\n"
                           "  </task>\n"
                           "  <task id=\"t3\" name=\"Buy &amp; pay\" type=\"interaction\"/>\n"
                           "  <enabling><source sourceId=\"t1\"/><target targetId=\"t3\"/></enabling>\n"
                           "</taskmodel>\n";

// The log ends lines with CRLF, puts a blank before "=" in the accuracy attributes and starts
// every accuracy and missRate at "-1". The first test expects the save to rewrite these to "1" and
// the last action's valid to "0".
const std::string kLog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<SimulationReport>\r\n"
                         "<mousePress accuracy =\"-1\" missRate=\"-1\"/>\r\n"
                         "<keyboardPress accuracy =\"-1\" missRate=\"-1\"/>\r\n"
                         "<simActions>\r\n"
                         "<action id=\"event1\" type=\"mousePress\" time=\"10\" valid=\"1\" />\r\n"
                         "<action id=\"event2\" type=\"keyPress\" time=\"20\" valid=\"1\"/>\r\n"
                         "</simActions>\r\n"
                         "</SimulationReport>\r\n";

// The two events of the fixture as their mapping writes them.
const std::string kEvent1Line = "<event  id=\"event1\" time=\"10\" type=\"LeftButtonDown\" description=\" \" x=\"5\" "
                                "y=\"6\" key=\"-1\" text=\"0\" before=\"\" after=\"\" x1=\"\" y1=\"\" x2=\"\" y2=\"\" "
                                "fail=\"0\" immersive=\"0\" valid=\"1\"/>";
// Event 1 was added with an empty key but is expected as key="-1". Event 2 keeps key="97" and
// valid="0". Its description shows the writer escaping &, <, > and the double quotes. Both lines
// put two blanks after "<event".
const std::string kEvent2Line = "<event  id=\"event2\" time=\"20\" type=\"KeyDown\" description=\"Q&amp;A &lt;b&gt; "
                                "&quot;x&quot;\" x=\"\" y=\"\" key=\"97\" text=\"0\" before=\"\" after=\"\" x1=\"\" "
                                "y1=\"\" x2=\"\" y2=\"\" fail=\"0\" immersive=\"0\" valid=\"0\"/>";

// N.tree holds one "event" line per event, followed by one TAB-indented line per attribute, all
// ending in CRLF. That makes 17 attribute lines each, matching the childCount of 17 checked later.
// Unlike the XML lines, the description is written unescaped, with its inner quotes left bare.
const std::string kEventTreeText
    = "event\r\n"
      "\tid=\"event1\"\r\n\ttime=\"10\"\r\n\ttype=\"LeftButtonDown\"\r\n"
      "\tdescription=\" \"\r\n\tx=\"5\"\r\n\ty=\"6\"\r\n\tkey=\"-1\"\r\n\ttext=\"0\"\r\n"
      "\tbefore=\"\"\r\n\tafter=\"\"\r\n\tx1=\"\"\r\n\ty1=\"\"\r\n\tx2=\"\"\r\n\ty2=\"\"\r\n"
      "\tfail=\"0\"\r\n\timmersive=\"0\"\r\n\tvalid=\"1\"\r\n"
      "event\r\n"
      "\tid=\"event2\"\r\n\ttime=\"20\"\r\n\ttype=\"KeyDown\"\r\n"
      "\tdescription=\"Q&A <b> \"x\"\"\r\n\tx=\"\"\r\n\ty=\"\"\r\n\tkey=\"97\"\r\n\ttext=\"0\"\r\n"
      "\tbefore=\"\"\r\n\tafter=\"\"\r\n\tx1=\"\"\r\n\ty1=\"\"\r\n\tx2=\"\"\r\n\ty2=\"\"\r\n"
      "\tfail=\"0\"\r\n\timmersive=\"0\"\r\n\tvalid=\"0\"\r\n";

// A capture with two recorded events and the model loaded, as the
// capture window holds them when the operator saves.
class TaskModelSave : public testing::Test {
protected:
    // The label fields are copied into capture, program and project before taskModelHeaderOf runs,
    // because it reads them from there. The resulting header is what every save in the fixture
    // passes.
    TaskModelSave()
    {
        // The ids "1" and "2" come out as "event1" and "event2" in every written line. Fields left
        // out here, such as description and valid, are expected as description=" " and valid="1".
        AddEventsNode(capture, { .id = "1", .time = "10", .type = "LeftButtonDown", .x = "5", .y = "6", .key = "" });
        AddEventsNode(capture,
            { .id = "2",
                .time = "20",
                .type = "KeyDown",
                .description = "Q&A <b> \"x\"",
                .x = "",
                .y = "",
                .key = "97",
                .valid = "0" });
        putFile(folder.path() / "shop.usi", kModel);
        loadTaskModel(capture.taskTree(), folder.path() / "shop.usi");
        // The header as the capture window hands it over.
        const TaskModelHeader labels = testHeader();
        capture.LabelID = labels.LabelID;
        capture.LabelName = labels.LabelName;
        capture.LabelDescription = labels.LabelDescription;
        capture.LabelCaptureArea = labels.LabelCaptureArea;
        capture.LabelResolution = labels.LabelResolution;
        // planTaskMapping reads these simulation lines when an event is dropped.
        capture.setSimulationLines({ labels.simulationHeader, "<task id=\"task1\"/>", "</simulation>" });
        program.XMLScreenDiagonal = labels.XMLScreenDiagonal;
        project.ActiveTaskModelpath = labels.ActiveTaskModelpath;
        header = taskModelHeaderOf(capture, project, program);
    }

    // Drops event i onto the task with the given id.
    void map(int event, const std::string& taskId)
    {
        // ASSERT_TRUE inside a void helper returns only from map. The calling test keeps running,
        // and its later checks then fail in their turn.
        TreeNode* task = taskWithId(taskId);
        ASSERT_TRUE(task) << taskId;
        // event is a zero-based child index into the event tree, so map(0, ...) drops the event
        // with id "1". The plan reads MemoHidden, and applying it changes both the task node and
        // MemoHidden.
        const TaskMapping mapping
            = planTaskMapping({ &capture.eventTree().child(event) }, capture.simulationLines(), capture.MemoHidden);
        applyTaskMapping(mapping, *task, capture.MemoHidden);
    }

    TreeNode* taskWithId(const std::string& id) { return gestalo::testing_support::taskWithId(capture.taskTree(), id); }

    // Every output takes the base name "N" (N.events, N.usi, N_scenario.xml, N.tree, N.tsk,
    // N.log), except _scenario.xml.
    TaskModelSaveResult save()
    {
        return saveTaskModel(folder.path(), "N", capture.taskTree(), capture.MemoHidden, capture.eventTree(), header,
            state, FileSync::None);
    }

    fs::path file(const std::string& name) const { return folder.path() / name; }

    TempFolder folder;
    Capture capture;
    ProgramState program;
    OpenProject project;
    TaskModelHeader header;
    // state persists across saves in one test. The second-save tests rely on this, and
    // FailingWriteLeavesEveryEarlierFileIntact relies on it staying unchanged.
    TaskModelWriterState state;
};

// Both events go onto t2, so this one save exercises every writer, the log update and the rebuild
// of the tree.
TEST_F(TaskModelSave, WritesEveryFileWellFormedAndRebuildsTheTree)
{
    map(0, "t2");
    map(1, "t2");
    putFile(file("N.log"), kLog);

    const TaskModelSaveResult result = save();

    // The list gives the order of the writes. N.log comes last and is written only because it
    // already existed; without it the count drops to six.
    EXPECT_EQ(result.written,
        (std::vector<fs::path> { file("N.events"), file("N.usi"), file("_scenario.xml"), file("N_scenario.xml"),
            file("N.tree"), file("N.tsk"), file("N.log") }));
    EXPECT_EQ(result.logUpdateError, "");
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        // .tree and .tsk are not XML, so only the other files go through xmlProblem.
        if (entry.path().extension() != ".tree" && entry.path().extension() != ".tsk") {
            EXPECT_EQ(xmlProblem(fileText(entry.path())), "") << entry.path();
        }
    }
    EXPECT_EQ(fileText(file("N.tree")), kEventTreeText);
    EXPECT_EQ(fileText(file("_scenario.xml")), fileText(file("N_scenario.xml")));

    EXPECT_EQ(splitLines(fileText(file("N.events"))),
        (std::vector<std::string> { header.simulationHeader, kEvent1Line, kEvent2Line, "</simulation>" }));
    // After the save, MemoHidden holds exactly the closed document written to N.events.
    EXPECT_EQ(capture.MemoHidden, splitLines(fileText(file("N.events"))));

    const std::vector<std::string> scenario = splitLines(fileText(file("N_scenario.xml")));
    ASSERT_GE(scenario.size(), 2u);
    // The line after the first one of each file is its header. In it, ActiveTaskModelpath
    // "/models/shop.usi" appears only as path="shop.usi".
    EXPECT_EQ(scenario[1], kScenarioHeaderLine);
    EXPECT_EQ(splitLines(fileText(file("N.usi")))[1], kTaskModelHeaderLine);
    // The taskrules come out flat and in tree order. t1 closes itself even though t2 was nested in
    // it, and t2 holds both event lines.
    EXPECT_EQ(std::vector<std::string>(scenario.begin() + 2, scenario.end()),
        (std::vector<std::string> { "<taskrule id=\"t1\" name=\"Log in\"/>", "<taskrule id=\"t2\" name=\"Type name\">",
            kEvent1Line, kEvent2Line, "</taskrule>", "<taskrule id=\"t3\" name=\"Buy &amp; pay\"/>", "</scenario>" }));

    // The mapped events are element nodes of the rebuilt tree now.
    const TreeNode* t2 = taskWithId("t2");
    ASSERT_TRUE(t2);
    // t2 holds its three attribute children (id, name, type) followed by two events. Child 3 is
    // event 1, now an "event" element with 17 attribute children. child(4).child(3) is the
    // description of event 2, stored unescaped.
    ASSERT_EQ(t2->childCount(), 5);
    EXPECT_EQ(t2->child(3).text(), "event");
    EXPECT_EQ(t2->child(3).childCount(), 17);
    EXPECT_EQ(t2->child(4).child(3).text(), "description=\"Q&A <b> \"x\"\"");

    pugi::xml_document log;
    ASSERT_TRUE(log.load_file(file("N.log").c_str()));
    // Each accuracy and missRate that started at "-1" is now "1". The last simActions entry, the
    // keyPress for event 2, takes that event's valid="0".
    EXPECT_STREQ(log.document_element().child("mousePress").attribute("accuracy").value(), "1");
    EXPECT_STREQ(log.document_element().child("keyboardPress").attribute("missRate").value(), "1");
    EXPECT_STREQ(log.document_element().child("simActions").last_child().attribute("valid").value(), "0");
}

// On the second save, N.usi holds the event line followed by its attribute texts. The first three
// of these are checked. N.events and the scenario must match the first save byte for byte, so no
// second closing line is added.
TEST_F(TaskModelSave, SecondSaveWritesTheEventLineThenItsAttributeTexts)
{
    map(0, "t3");
    save();
    const std::string events = fileText(file("N.events"));
    const std::string scenario = fileText(file("N_scenario.xml"));

    save();

    const std::vector<std::string> usi = splitLines(fileText(file("N.usi")));
    const auto line = std::find(usi.begin(), usi.end(), kEvent1Line);
    ASSERT_NE(line, usi.end());
    EXPECT_EQ(std::vector<std::string>(line + 1, line + 4),
        (std::vector<std::string> { "id=\"event1\"", "time=\"10\"", "type=\"LeftButtonDown\"" }));
    EXPECT_EQ(xmlProblem(fileText(file("N.usi"))), "");
    EXPECT_EQ(fileText(file("N.events")), events); // closed once
    EXPECT_EQ(fileText(file("N_scenario.xml")), scenario);
}

// An event mapped after a save is appended after "</simulation>" in MemoHidden. The next save
// moves it in front, giving header, two events and a single closing line.
TEST_F(TaskModelSave, EventsMappedAfterASaveGoBeforeTheClosingLine)
{
    map(0, "t3");
    save();
    map(1, "t1");
    save();
    const std::vector<std::string> events = splitLines(fileText(file("N.events")));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events.back(), "</simulation>");
    EXPECT_EQ(xmlProblem(fileText(file("N.events"))), "");
}

// With nothing mapped, N.events holds only the header and the closing line.
TEST_F(TaskModelSave, NothingMappedWritesTheFilesWithTheHeader)
{
    save();
    EXPECT_EQ(splitLines(fileText(file("N.events"))),
        (std::vector<std::string> { header.simulationHeader, "</simulation>" }));

    // A capture without a simulation document still gets a root element.
    capture.MemoHidden.clear();
    // With both the document and the header empty, the bare "<simulation>" becomes the root.
    header.simulationHeader.clear();
    save();
    EXPECT_EQ(splitLines(fileText(file("N.events"))), (std::vector<std::string> { "<simulation>", "</simulation>" }));
    EXPECT_EQ(xmlProblem(fileText(file("N_scenario.xml"))), "");
}

// A broken log does not abort the save. The error names the log's path, the file keeps its bytes,
// and the other six files are still written.
TEST_F(TaskModelSave, LogThatDoesNotParseIsReportedAndLeftAsItWas)
{
    const std::string broken = "<SimulationReport>\r\n<simActions>\r\n";
    putFile(file("N.log"), broken);

    const TaskModelSaveResult result = save();

    EXPECT_NE(result.logUpdateError.find(file("N.log").string()), std::string::npos) << result.logUpdateError;
    EXPECT_EQ(fileText(file("N.log")), broken);
    EXPECT_EQ(result.written.size(), 6u);
    EXPECT_TRUE(fs::exists(file("N_scenario.xml")));
}

TEST_F(TaskModelSave, NoLogFileNoLogWritten)
{
    EXPECT_EQ(save().written.size(), 6u);
    EXPECT_FALSE(fs::exists(file("N.log")));
}

// A save that cannot write one of its files changes none of them, nor
// the trees and the writer state, and leaves no temporary file behind.
TEST_F(TaskModelSave, FailingWriteLeavesEveryEarlierFileIntact)
{
    map(0, "t3");
    putFile(file("N.log"), kLog);
    for (const char* name : { "N.events", "N.usi", "_scenario.xml", "N.tree" })
        putFile(file(name), std::string("old ") + name);
    // A directory at N_scenario.xml makes that one write fail after the earlier files have been
    // produced.
    fs::create_directory(file("N_scenario.xml")); // in the way of the scenario
    const auto before = folderState(folder.path());
    const std::string tree = treeText(capture.taskTree());
    const std::vector<std::string> document = capture.MemoHidden;
    // The state is given a value other than its default so the test can see that the failed save
    // does not reset it.
    state.TaskRuleEnding = "/>";

    try {
        save();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("N_scenario.xml"), std::string::npos) << e.what();
    }

    // folderState covers the whole folder, so a stray temporary file or any changed old file would
    // show up here.
    EXPECT_EQ(folderState(folder.path()), before);
    EXPECT_EQ(fileText(file("N.usi")), "old N.usi");
    EXPECT_EQ(fileText(file("N.log")), kLog);
    EXPECT_EQ(treeText(capture.taskTree()), tree);
    EXPECT_EQ(capture.MemoHidden, document);
    EXPECT_EQ(state.TaskRuleEnding, "/>");
}

TEST_F(TaskModelSave, ReadOnlyFolderIsReportedAndChangesNothing)
{
    putFile(file("N.usi"), "old");
    const auto before = folderState(folder.path());
    {
        // readOnly lives only inside this block, so its destructor runs before the folder is
        // compared.
        ReadOnlyFolder readOnly(folder.path());
        EXPECT_THROW(save(), Error);
    }
    EXPECT_EQ(folderState(folder.path()), before);
}

// name becomes the test-name suffix. document is the input lines, and written is the exact
// expected output of closedProcessedDocument.
struct DocumentCase {
    const char* name;
    std::vector<std::string> document;
    std::vector<std::string> written;
};

class ProcessedDocument : public testing::TestWithParam<DocumentCase> { };

TEST_P(ProcessedDocument, IsClosedOnceAndWellFormed)
{
    // The header argument is used only when the document does not start with a simulation line, as
    // the empty_document and header_missing cases show.
    const std::vector<std::string> written = closedProcessedDocument(GetParam().document, "<simulation id=\"h\">");
    EXPECT_EQ(written, GetParam().written);
    std::string text;
    for (const std::string& line : written)
        text += line + "\n";
    EXPECT_EQ(xmlProblem(text), "");
}

// Across these cases the closing line is added once and never duplicated. A line after an earlier
// closing line is moved in front of it. The texts "/>" and "" stay as they are. "&" and "<" get
// escaped but ">" does not. A missing header is put in as the first line.
INSTANTIATE_TEST_SUITE_P(Documents, ProcessedDocument,
    testing::Values(DocumentCase { "closing_line_added", { "<simulation id=\"1\">", "<event  id=\"event1\"/>" },
                        { "<simulation id=\"1\">", "<event  id=\"event1\"/>", "</simulation>" } },
        DocumentCase { "closing_line_kept_once",
            { "<simulation id=\"1\">", "<event  id=\"event1\"/>", "</simulation>" },
            { "<simulation id=\"1\">", "<event  id=\"event1\"/>", "</simulation>" } },
        DocumentCase { "empty_document_starts_with_the_header", {}, { "<simulation id=\"h\">", "</simulation>" } },
        DocumentCase { "mapped_after_a_save",
            { "<simulation id=\"1\">", "<event  id=\"event1\"/>", "</simulation>", "<event  id=\"event2\"/>" },
            { "<simulation id=\"1\">", "<event  id=\"event1\"/>", "<event  id=\"event2\"/>", "</simulation>" } },
        // Dropping an attribute child maps "/>", which stays as text.
        DocumentCase { "attribute_child_mapped", { "<simulation id=\"1\">", "/>", "" },
            { "<simulation id=\"1\">", "/>", "", "</simulation>" } },
        DocumentCase { "special_characters",
            { "<simulation id=\"1\" name=\"a&b\">", "<event  description=\"<&>\"/>", "x < y & z" },
            { "<simulation id=\"1\" name=\"a&amp;b\">", "<event  description=\"&lt;&amp;>\"/>", "x &lt; y &amp; z",
                "</simulation>" } },
        DocumentCase { "header_missing", { "<event  id=\"event1\"/>" },
            { "<simulation id=\"h\">", "<event  id=\"event1\"/>", "</simulation>" } }),
    [](const testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

// The fixed seed makes every run draw the same 1000 documents. Each has 0 to 7 lines, with an
// empty or a real header. Every result must be well-formed, and closing it again with an empty
// header must leave it unchanged.
TEST(ProcessedDocumentLines, AnyMixGivesOneWellFormedDocument)
{
    const char* const lines[] = { "<simulation id=\"1\" name=\"a&b\">", "<simulation>", "</simulation>",
        "<event  id=\"event1\" description=\"<&>\"/>", "<event  id=\"event2\"", "/>", "", "x < y & z",
        "<?xml version=\"1.0\"?>", "<other a=\"1\">", "</other>", "]]>", "<event  a=\"1\" a=\"2\"/>" };
    std::mt19937 random(2024);
    for (int round = 0; round < 1000; ++round) {
        std::vector<std::string> document(random() % 8);
        for (std::string& line : document)
            line = lines[random() % std::size(lines)];
        const std::vector<std::string> written = closedProcessedDocument(document, random() % 2 ? "" : lines[0]);
        std::string text;
        for (const std::string& line : written)
            text += line + "\n";
        ASSERT_EQ(xmlProblem(text), "") << text;
        EXPECT_EQ(closedProcessedDocument(written, ""), written) << text;
    }
}

// The id="…" text among the node's children, empty when there is none.
std::string idOf(const TreeNode& node)
{
    // rfind with position 0 works as a prefix test. The first matching child wins, and its whole
    // text, id="..." included, is returned.
    for (TreeNode* child = node.firstChild(); child; child = child->nextSibling()) {
        if (child->text().rfind("id=\"", 0) == 0)
            return child->text();
    }
    return {};
}

// The ids of the tasks (or taskrules) in the tree, sorted; those below rows
// of every kind, since no task may be lost.
std::vector<std::string> taskIds(const TreeNode& root, std::string_view element)
{
    std::vector<std::string> ids;
    // forEachDescendant reaches tasks nested under any node. Nodes without an id child are
    // skipped, and sorting makes the comparison blind to the order in which the files list the
    // tasks.
    root.forEachDescendant([&](const TreeNode& node, int) {
        if (node.text() == element && !idOf(node).empty())
            ids.push_back(idOf(node));
    });
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The ids of the events right below the task (or taskrule) with that id.
std::vector<std::string> eventIds(const TreeNode& root, std::string_view element, const std::string& taskId)
{
    std::vector<std::string> ids;
    // Events are not sorted, so their order within a task counts. Only children whose text is
    // exactly "event" are counted, which in a reread tree are the parsed event elements.
    root.forEachDescendant([&](const TreeNode& node, int) {
        if (node.text() != element || idOf(node) != "id=\"" + taskId + "\"")
            return;
        for (TreeNode* child = node.firstChild(); child; child = child->nextSibling()) {
            if (child->text() == "event")
                ids.push_back(idOf(*child));
        }
    });
    return ids;
}

using TaskEvents = std::vector<std::pair<std::string, std::vector<std::string>>>;

// usi and scenario are the full texts of N.usi and the scenario that one save produced.
struct SavedTexts {
    std::string usi;
    std::string scenario;
};

// Saves taskTree twice through save, as the operator does, and checks that
// both files are well-formed UTF-8 and that each save keeps every task of
// the tree, as a task in N.usi and a taskrule in the scenario, and the given
// events in their tasks.
template <class Save> void expectTasksKeptByTwoSaves(TreeNode& taskTree, const TaskEvents& events, Save&& save)
{
    // The input text and task ids are taken from the tree before any save, because each save
    // rebuilds the tree. Both rounds are compared against that original tree, and the second round
    // saves the tree the first one rebuilt.
    const std::string input = treeText(taskTree);
    const std::vector<std::string> ids = taskIds(taskTree, "task");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("save " + std::to_string(round) + " of\n" + input);
        const SavedTexts saved = save(taskTree);
        for (const auto& [text, element] : { std::pair { &saved.usi, "task" }, { &saved.scenario, "taskrule" } }) {
            ASSERT_EQ(xmlProblem(*text), "") << *text;
            pugi::xml_document document;
            parseXmlText(document, *text, element);
            TreeNode read;
            // Turning the parsed XML back into a TreeNode lets taskIds and eventIds read the
            // output just as they read the input.
            XMLToTree(document.document_element(), read);
            EXPECT_EQ(taskIds(read, element), ids) << *text;
            for (const auto& [task, expected] : events) {
                std::vector<std::string> expectedIds;
                for (const std::string& id : expected)
                    expectedIds.push_back("id=\"" + id + "\"");
                EXPECT_EQ(eventIds(read, element, task), expectedIds) << task << "\n" << *text;
            }
        }
    }
}

// tree is indented text for treeFrom. events lists, for each task id, the event ids expected right
// below it, in order.
struct SaveCase {
    const char* name;
    const char* tree;
    TaskEvents events;
};

class TwoSaves : public testing::TestWithParam<SaveCase> { };

TEST_P(TwoSaves, KeepEveryTaskWithItsEvents)
{
    // processed, eventTree and state are captured by reference, so the second save sees what the
    // first left in them.
    const std::unique_ptr<TreeNode> tree = treeFrom(GetParam().tree);
    TempFolder folder;
    TaskModelWriterState state;
    std::vector<std::string> processed;
    const TreeNode eventTree;
    expectTasksKeptByTwoSaves(*tree, GetParam().events, [&](TreeNode& taskTree) {
        saveTaskModel(folder.path(), "N", taskTree, processed, eventTree, testHeader(), state, FileSync::None);
        return SavedTexts { fileText(folder.path() / "N.usi"), fileText(folder.path() / "N_scenario.xml") };
    });
}

// The cases cover events placed after a subtask, which stay with the parent, and a type attribute
// listed first. They also cover a "/>" text child, non-ASCII bytes, and descriptions that contain
// id=. In that last case, event2's description holds id= before its real id, yet event2 must still
// be read as its id.
INSTANTIATE_TEST_SUITE_P(Models, TwoSaves,
    testing::Values(SaveCase { "events_dropped_on_a_task_after_its_subtask",
                        "taskmodel\n"
                        "  task\n"
                        "    id=\"p\"\n"
                        "    name=\"Parent\"\n"
                        "    type=\"abstraction\"\n"
                        "    task\n"
                        "      id=\"c\"\n"
                        "      name=\"Child\"\n"
                        "      type=\"interaction\"\n"
                        "      <event  id=\"event1\"/>\n"
                        "    <event  id=\"event2\"/>\n"
                        "    <event  id=\"event3\"/>\n",
                        { { "p", { "event2", "event3" } }, { "c", { "event1" } } } },
        SaveCase { "type_before_the_other_attributes",
            "taskmodel\n"
            "  task\n"
            "    type=\"interaction\"\n"
            "    id=\"t1\"\n"
            "    name=\"Pay\"\n"
            "    <event  id=\"event1\"/>\n",
            { { "t1", { "event1" } } } },
        // What a drop of an attribute row used to add.
        SaveCase { "task_whose_only_other_child_is_text",
            "taskmodel\n"
            "  task\n"
            "    id=\"t1\"\n"
            "    name=\"Pay\"\n"
            "    type=\"interaction\"\n"
            "    />\n",
            { { "t1", {} } } },
        SaveCase { "single_byte_names",
            "taskmodel\n"
            "  name=\"Caf\xE9\"\n"
            "  task\n"
            "    id=\"t\xE9\"\n"
            "    name=\"Caf\xE9\"\n"
            "    type=\"interaction\"\n"
            "    <event  id=\"\xE9v1\" description=\"\xE9t\xE9\"/>\n",
            { { "t\xE9", { "\xE9v1" } } } },
        SaveCase { "typed_text_that_looks_like_attributes",
            "taskmodel\n"
            "  task\n"
            "    id=\"t1\"\n"
            "    type=\"interaction\"\n"
            "    <event  id=\"event1\" description=\"x id=&quot;3\"/>\n"
            "    <event  description=\"x id=\"3\" id=\"event2\"/>\n"
            "    event\n"
            "      id=\"event3\"\n"
            "      description=\"x id=\"3\"\n",
            { { "t1", { "event1", "event2", "event3" } } } }),
    [](const testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

// Whatever mix of the vocabulary, odd texts and nesting a tree holds, two
// saves keep every task.
TEST(TwoSavesOfAnyTree, KeepEveryTask)
{
    // "task" appears three times so that random draws pick it more often.
    const char* const texts[] = { "taskmodel", "task", "task", "task", "enabling", "source", "target", "event",
        "type=\"abstraction\"", "type=\"interaction\"", "type=\"other\"", "id=\"t&1\"", "id=\"\xE9t\xE9\"",
        "name=\"a \"b\" <c>\"", "name=\"Caf\xE9\"", "sourceId=\"t1\"", "targetId=\"a<b\"", "sourceIdX", "enablingX",
        "events", "eventual=\"1\"", "<event  id=\"event1\" description=\"x<y & z\" valid=\"1\"/>",
        "<event  id=\"event2\"", "/>", "<", "\"", "label=Q&A ]]> <b>", "" };
    std::mt19937 random(12345);
    // Modulo gives a number from 0 to n-1; n must be positive.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The loop stops at the first failing round so a broken writer does not flood the output.
    for (int round = 0; round < 1000 && !HasFailure(); ++round) {
        TreeNode root;
        std::vector<std::pair<TreeNode*, int>> open { { &root, 0 } };
        const int nodes = 1 + pick(30);
        for (int i = 0; i < nodes; ++i) {
            // Choosing a random open node as parent varies both width and depth. Nodes at depth 6
            // are never added to open, which caps the nesting.
            auto [parent, depth] = open[static_cast<size_t>(pick(static_cast<int>(open.size())))];
            TreeNode& node = parent->addChild(texts[pick(std::size(texts))]);
            if (depth < 6)
                open.push_back({ &node, depth + 1 });
        }
        // The texts of a save without the disk, which would make a thousand rounds slow.
        TaskModelWriterState state;
        expectTasksKeptByTwoSaves(root, {}, [&state](TreeNode& taskTree) {
            TaskModelTexts texts = composeTaskModel(taskTree, {}, testHeader(), state, "N.usi");
            // Carrying texts.next into state and adopting the rebuilt tree makes the second round
            // behave like a second disk save.
            state = texts.next;
            adoptChildren(taskTree, std::move(texts.rebuiltTaskTree));
            return SavedTexts { std::move(texts.usiText), std::move(texts.scenarioText) };
        });
    }
}

} // namespace
