#include "core/editor/scenario_writer.h"
#include "core/editor/task_model_writer.h"

#include "core/editor/task_model_test_support.h"

#include <gtest/gtest.h>

using namespace gestalo::core;
using namespace gestalo::testing_support;

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

struct WriterCase {
    const char* name;
    const char* tree;
    std::string lines; // after the declaration and the header
};

class TaskModelWriter : public testing::TestWithParam<WriterCase> { };

TEST_P(TaskModelWriter, WritesOneWellFormedLinePerNode)
{
    TaskModelWriterState state;
    state.LastOpenTag = "taskrule"; // left by the scenario writer of the save before
    state.LastOpenLevel = 7;
    const std::string text = joined(SaveTreeViewToXML3(*treeFrom(GetParam().tree), testHeader(), state));
    EXPECT_EQ(text, kDeclaration + kTaskModelHeaderLine + "\n" + GetParam().lines);
    EXPECT_EQ(xmlProblem(text), "");
}

INSTANTIATE_TEST_SUITE_P(Models, TaskModelWriter,
    testing::Values(WriterCase { "tasks_nested_then_enablings",
                        "taskmodel\n"
                        "  id=\"7\"\n"
                        "  task\n"
                        "    id=\"t1\"\n"
                        "    name=\"Log in\"\n"
                        "    type=\"abstraction\"\n"
                        "    task\n"
                        "      id=\"t2\"\n"
                        "      name=\"Type name\"\n"
                        "      type=\"interaction\"\n"
                        "      <event  id=\"event3\" type=\"KeyDown\" valid=\"1\"/>\n"
                        "  task\n"
                        "    id=\"t3\"\n"
                        "    name=\"Buy\"\n"
                        "    type=\"interaction\"\n"
                        "  enabling\n"
                        "    source\n"
                        "      sourceId=\"t1\"\n"
                        "    target\n"
                        "      targetId=\"t3\"\n"
                        "  enabling\n"
                        "    source\n"
                        "      sourceId=\"t3\"\n"
                        "    target\n"
                        "      targetId=\"t1\"\n",
                        "id=\"7\"\n"
                        "<task \n"
                        "id=\"t1\"\n"
                        "name=\"Log in\"\n"
                        "type=\"abstraction\">\n"
                        "<task \n"
                        "id=\"t2\"\n"
                        "name=\"Type name\"\n"
                        "type=\"interaction\">\n"
                        "<event  id=\"event3\" type=\"KeyDown\" valid=\"1\"/>\n"
                        "</task>\n"
                        "</task>\n"
                        "<task \n"
                        "id=\"t3\"\n"
                        "name=\"Buy\"\n"
                        "type=\"interaction\">\n"
                        "</task>\n"
                        "<enabling>\n"
                        "<source sourceId=\"t1\" />\n"
                        "<target targetId=\"t3\" />\n"
                        "</enabling>\n"
                        "<enabling>\n"
                        "<source sourceId=\"t3\" />\n"
                        "<target targetId=\"t1\" />\n"
                        "</enabling>\n"
                        "</taskmodel>\n" },
        WriterCase { "three_levels_closed_by_a_top_level_task",
            "taskmodel\n"
            "  task\n"
            "    type=\"abstraction\"\n"
            "    task\n"
            "      type=\"abstraction\"\n"
            "      task\n"
            "        type=\"interaction\"\n"
            "    task\n"
            "      type=\"interaction\"\n"
            "  task\n"
            "    type=\"interaction\"\n"
            "  enabling\n",
            "<task \ntype=\"abstraction\">\n"
            "<task \ntype=\"abstraction\">\n"
            "<task \ntype=\"interaction\">\n"
            "</task>\n</task>\n"
            "<task \ntype=\"interaction\">\n"
            "</task>\n</task>\n"
            "<task \ntype=\"interaction\">\n"
            "</task>\n"
            "<enabling>\n"
            "</enabling>\n"
            "</taskmodel>\n" },
        // Without an enabling at the end nothing closed the tasks.
        WriterCase { "traversal_ends_inside_nested_tasks",
            "taskmodel\n"
            "  task\n"
            "    type=\"abstraction\"\n"
            "    task\n"
            "      type=\"interaction\"\n",
            "<task \ntype=\"abstraction\">\n"
            "<task \ntype=\"interaction\">\n"
            "</task>\n</task>\n"
            "</taskmodel>\n" },
        // A task after an enabling closes the enabling, not a task.
        WriterCase { "task_after_enabling_at_the_same_depth",
            "taskmodel\n"
            "  task\n"
            "    id=\"a\"\n"
            "    type=\"abstraction\"\n"
            "  enabling\n"
            "    source\n"
            "      sourceId=\"a\"\n"
            "  task\n"
            "    id=\"b\"\n"
            "    type=\"interaction\"\n",
            "<task \nid=\"a\"\ntype=\"abstraction\">\n"
            "</task>\n"
            "<enabling>\n"
            "<source sourceId=\"a\" />\n"
            "</enabling>\n"
            "<task \nid=\"b\"\ntype=\"interaction\">\n"
            "</task>\n"
            "</taskmodel>\n" },
        WriterCase { "task_nearer_the_root_after_an_enabling_inside_a_task",
            "taskmodel\n"
            "  task\n"
            "    type=\"abstraction\"\n"
            "    enabling\n"
            "      target\n"
            "        targetId=\"x\"\n"
            "  task\n"
            "    type=\"interaction\"\n",
            "<task \ntype=\"abstraction\">\n"
            "<enabling>\n"
            "<target targetId=\"x\" />\n"
            "</enabling>\n"
            "</task>\n"
            "<task \ntype=\"interaction\">\n"
            "</task>\n"
            "</taskmodel>\n" },
        // The start tag of a task without type closes before whatever follows its attributes.
        WriterCase { "tasks_without_type",
            "taskmodel\n"
            "  task\n"
            "    id=\"a\"\n"
            "    name=\"A\"\n"
            "  task\n"
            "    id=\"b\"\n"
            "    <event  id=\"event1\"/>\n"
            "    task\n"
            "      id=\"c\"\n",
            "<task \nid=\"a\"\nname=\"A\"\n>\n"
            "</task>\n"
            "<task \nid=\"b\"\n>\n"
            "<event  id=\"event1\"/>\n"
            "<task \nid=\"c\"\n>\n"
            "</task>\n</task>\n"
            "</taskmodel>\n" },
        // After a rebuild the mapped event is an element node: its line, then its attribute texts as plain lines.
        WriterCase { "second_save_after_the_rebuild",
            "taskmodel\n"
            "  task\n"
            "    id=\"t1\"\n"
            "    type=\"interaction\"\n"
            "    event\n"
            "      id=\"event3\"\n"
            "      type=\"KeyDown\"\n"
            "      valid=\"1\"\n",
            "<task \nid=\"t1\"\ntype=\"interaction\">\n"
            "<event  id=\"event3\" type=\"KeyDown\" valid=\"1\"/>\n"
            "id=\"event3\"\n"
            "type=\"KeyDown\"\n"
            "valid=\"1\"\n"
            "</task>\n"
            "</taskmodel>\n" },
        WriterCase { "special_characters_escaped",
            "taskmodel\n"
            "  note=\"a<b & c\"\n"
            "  task\n"
            "    name=\"Buy & \"pay\" <now>\"\n"
            "    type=\"interaction\"\n"
            "    <event  id=\"event3\" description=\"x<y & \"z\"\" valid=\"1\"/>\n"
            "    event\n"
            "      description=\"1 < 2 & 3\"\n"
            "    label=Q&A <b>\n",
            "note=\"a&lt;b &amp; c\"\n"
            "<task \n"
            "name=\"Buy &amp; &quot;pay&quot; &lt;now&gt;\"\n"
            "type=\"interaction\">\n"
            "<event  id=\"event3\" description=\"x&lt;y &amp; &quot;z&quot;\" valid=\"1\"/>\n"
            "<event  description=\"1 &lt; 2 &amp; 3\"/>\n"
            "description=\"1 &lt; 2 &amp; 3\"\n"
            "label=Q&amp;A &lt;b>\n"
            "</task>\n"
            "</taskmodel>\n" },
        // Inside a start tag every name="value" text is an attribute, even one named like a row of its own.
        WriterCase { "attributes_named_like_rows",
            "taskmodel\n"
            "  task\n"
            "    sourceId=\"s\"\n"
            "    eventCount=\"2\"\n"
            "    enablingHint=\"h\"\n"
            "    type=\"abstraction\"\n",
            "<task \nsourceId=\"s\"\neventCount=\"2\"\nenablingHint=\"h\"\ntype=\"abstraction\">\n"
            "</task>\n"
            "</taskmodel>\n" },
        // Mapped after the subtask was there, the events stay in the task they were dropped on.
        WriterCase { "events_dropped_on_a_task_after_its_subtask",
            "taskmodel\n"
            "  task\n"
            "    id=\"p\"\n"
            "    type=\"abstraction\"\n"
            "    task\n"
            "      id=\"c\"\n"
            "      type=\"interaction\"\n"
            "    <event  id=\"event1\"/>\n"
            "    event\n"
            "      id=\"event2\"\n",
            "<task \nid=\"p\"\ntype=\"abstraction\">\n"
            "<event  id=\"event1\"/>\n"
            "<event  id=\"event2\"/>\n"
            "id=\"event2\"\n"
            "<task \nid=\"c\"\ntype=\"interaction\">\n"
            "</task>\n</task>\n"
            "</taskmodel>\n" },
        WriterCase { "attributes_in_any_order",
            "taskmodel\n"
            "  task\n"
            "    type=\"interaction\"\n"
            "    id=\"t1\"\n"
            "    name=\"Pay\"\n"
            "  task\n"
            "    id=\"t2\"\n"
            "    <event  id=\"event3\"/>\n"
            "    name=\"Later\"\n"
            "    type=\"abstraction\"\n"
            "    type=\"interaction\"\n",
            "<task \nid=\"t1\"\nname=\"Pay\"\ntype=\"interaction\">\n</task>\n"
            "<task \nid=\"t2\"\nname=\"Later\"\ntype=\"abstraction\">\n"
            "<event  id=\"event3\"/>\n"
            "type=\"interaction\">\n"
            "</task>\n"
            "</taskmodel>\n" },
        WriterCase { "rows_after_a_subtask_stay_in_their_task",
            "taskmodel\n"
            "  task\n"
            "    type=\"abstraction\"\n"
            "    task\n"
            "      type=\"interaction\"\n"
            "    note=after\n"
            "    source\n"
            "      sourceId=\"c\"\n",
            "<task \ntype=\"abstraction\">\n"
            "<task \ntype=\"interaction\">\n"
            "</task>\n"
            "note=after\n"
            "<source sourceId=\"c\" />\n"
            "</task>\n"
            "</taskmodel>\n" },
        WriterCase { "task_below_a_text_row_is_kept",
            "taskmodel\n"
            "  events\n"
            "    task\n"
            "      id=\"x\"\n",
            " task/>\n"
            "<task \nid=\"x\"\n>\n"
            "</task>\n"
            "</taskmodel>\n" },
        WriterCase { "single_byte_text_written_as_utf8",
            "taskmodel\n"
            "  task\n"
            "    id=\"t\xE9\"\n"
            "    name=\"Caf\xE9\"\n"
            "    type=\"interaction\"\n"
            "    <event  id=\"event1\" description=\"\xE9t\xE9\"/>\n"
            "  note=\xFF\n",
            "<task \nid=\"t\xC3\xA9\"\nname=\"Caf\xC3\xA9\"\ntype=\"interaction\">\n"
            "<event  id=\"event1\" description=\"\xC3\xA9t\xC3\xA9\"/>\n"
            "</task>\n"
            "note=\xC3\xBF\n"
            "</taskmodel>\n" },
        WriterCase { "empty_tree", "", "</taskmodel>\n" },
        WriterCase { "model_without_taskmodel_node",
            "task\n"
            "  type=\"interaction\"\n",
            "<task \ntype=\"interaction\">\n</task>\n</taskmodel>\n" }),
    [](const testing::TestParamInfo<WriterCase>& info) { return info.param.name; });

TEST(TaskModelWriterState, LastOpenTagAndLevelFollowTheLastOpenedElement)
{
    TaskModelWriterState state;
    SaveTreeViewToXML3(*treeFrom("taskmodel\n  task\n    task\n  enabling\n"), testHeader(), state);
    EXPECT_EQ(state.LastOpenTag, "enabling");
    EXPECT_EQ(state.LastOpenLevel, 1);
    SaveTreeViewToXML3(*treeFrom("taskmodel\n  task\n    task\n"), testHeader(), state);
    EXPECT_EQ(state.LastOpenTag, "task");
    EXPECT_EQ(state.LastOpenLevel, 2);
}

struct HeaderCase {
    const char* name;
    double diagonal;
    const char* area;
    const char* label;
    const char* path;
    const char* line;
};

class TaskModelHeaderLine : public testing::TestWithParam<HeaderCase> { };

TEST_P(TaskModelHeaderLine, CarriesTheCaptureAndModel)
{
    TaskModelHeader header = testHeader();
    header.XMLScreenDiagonal = GetParam().diagonal;
    header.LabelCaptureArea = GetParam().area;
    header.LabelName = GetParam().label;
    header.ActiveTaskModelpath = GetParam().path;
    const std::string line = taskModelHeaderLine(header, "taskmodel");
    EXPECT_EQ(line, GetParam().line);
    EXPECT_EQ(xmlProblem(line + "</taskmodel>"), "");
}

INSTANTIATE_TEST_SUITE_P(Headers, TaskModelHeaderLine,
    testing::Values(HeaderCase { "whole_diagonal", 22.0, "x=\"1\" y=\"2\" w=\"3\" h=\"4\"", "Shop", "/m/a.usi",
                        "<taskmodel id=\"c1\" name=\"Shop\" description=\"desc\" x=\"1\" y=\"2\" w=\"3\" h=\"4\" "
                        "resw=\"1920\" resh=\"1080\" diag=\"22\" path=\"a.usi\" >" },
        HeaderCase { "fractional_diagonal_with_a_point", 15.6, "x=\"1\" y=\"2\" w=\"3\" h=\"4\"", "Shop", "a.usi",
            "<taskmodel id=\"c1\" name=\"Shop\" description=\"desc\" x=\"1\" y=\"2\" w=\"3\" h=\"4\" "
            "resw=\"1920\" resh=\"1080\" diag=\"15.6\" path=\"a.usi\" >" },
        // The caption of a capture not yet saved and opened again.
        HeaderCase { "area_given_by_corners", 22.0, "x1:10, y1:20, x2:810, y2:620", "Shop", "",
            "<taskmodel id=\"c1\" name=\"Shop\" description=\"desc\" x=\"10\" y=\"20\" w=\"800\" h=\"600\" "
            "resw=\"1920\" resh=\"1080\" diag=\"22\" path=\"\" >" },
        HeaderCase { "special_characters", 22.0, "x=\"1\" junk y=\"a<b\"", "Q&A \"1\"", "/m/<x>.usi",
            "<taskmodel id=\"c1\" name=\"Q&amp;A &quot;1&quot;\" description=\"desc\" x=\"1&quot; junk\" y=\"a&lt;b\" "
            "resw=\"1920\" resh=\"1080\" diag=\"22\" path=\"&lt;x&gt;.usi\" >" },
        // The label is single-byte text, the file name the file system's UTF-8.
        HeaderCase { "single_byte_label_and_utf8_file_name", 22.0, "x=\"1\" y=\"2\" w=\"3\" h=\"4\"", "Caf\xE9",
            "/m/\xC3\xA9t\xC3\xA9.usi",
            "<taskmodel id=\"c1\" name=\"Caf\xC3\xA9\" description=\"desc\" x=\"1\" y=\"2\" w=\"3\" h=\"4\" "
            "resw=\"1920\" resh=\"1080\" diag=\"22\" path=\"\xC3\xA9t\xC3\xA9.usi\" >" },
        HeaderCase { "file_name_not_in_utf8", 22.0, "x=\"1\" y=\"2\" w=\"3\" h=\"4\"", "Shop", "/m/caf\xE9.usi",
            "<taskmodel id=\"c1\" name=\"Shop\" description=\"desc\" x=\"1\" y=\"2\" w=\"3\" h=\"4\" "
            "resw=\"1920\" resh=\"1080\" diag=\"22\" path=\"caf\xC3\xA9.usi\" >" }),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

struct ScenarioCase {
    const char* name;
    const char* tree;
    const char* endingBefore;
    std::string lines; // after the declaration and the header
    const char* endingAfter;
};

class ScenarioWriter : public testing::TestWithParam<ScenarioCase> { };

TEST_P(ScenarioWriter, ListsEachTaskWithItsEvents)
{
    TaskModelWriterState state;
    state.LastOpenTag = "enabling"; // as the task model writer leaves it
    state.TaskRuleEnding = GetParam().endingBefore;
    const std::string text = joined(SaveTreeViewToXML4(*treeFrom(GetParam().tree), testHeader(), state));
    EXPECT_EQ(text, kDeclaration + kScenarioHeaderLine + "\n" + GetParam().lines);
    EXPECT_EQ(xmlProblem(text), "");
    EXPECT_EQ(state.TaskRuleEnding, GetParam().endingAfter);
}

INSTANTIATE_TEST_SUITE_P(Models, ScenarioWriter,
    testing::Values(ScenarioCase { "tasks_with_and_without_events",
                        "taskmodel\n"
                        "  id=\"7\"\n"
                        "  task\n"
                        "    id=\"t1\"\n"
                        "    name=\"Log in\"\n"
                        "    type=\"abstraction\"\n"
                        "    task\n"
                        "      id=\"t2\"\n"
                        "      name=\"Type name\"\n"
                        "      type=\"interaction\"\n"
                        "      event\n"
                        "        id=\"event3\"\n"
                        "        type=\"KeyDown\"\n"
                        "      event\n"
                        "        id=\"event4\"\n"
                        "        type=\"KeyUp\"\n"
                        "  task\n"
                        "    id=\"t3\"\n"
                        "    name=\"Buy\"\n"
                        "    type=\"interaction\"\n"
                        "  enabling\n"
                        "    source\n"
                        "      sourceId=\"t1\"\n",
                        "",
                        "<taskrule id=\"t1\" name=\"Log in\"/>\n"
                        "<taskrule id=\"t2\" name=\"Type name\">\n"
                        "<event  id=\"event3\" type=\"KeyDown\"/>\n"
                        "<event  id=\"event4\" type=\"KeyUp\"/>\n"
                        "</taskrule>\n"
                        "<taskrule id=\"t3\" name=\"Buy\"/>\n"
                        "</scenario>\n",
                        "/>" },
        ScenarioCase { "last_task_with_events_closed_at_the_end",
            "taskmodel\n"
            "  task\n"
            "    id=\"t1\"\n"
            "    name=\"A\"\n"
            "    event\n"
            "      id=\"event1\"\n",
            "/>",
            "<taskrule id=\"t1\" name=\"A\">\n"
            "<event  id=\"event1\"/>\n"
            "</taskrule>\n"
            "</scenario>\n",
            ">" },
        // The parent's events were mapped after its nested task was there;
        // they stay in the parent's rule.
        ScenarioCase { "events_on_parent_and_nested_task",
            "taskmodel\n"
            "  task\n"
            "    id=\"p\"\n"
            "    name=\"Parent\"\n"
            "    type=\"abstraction\"\n"
            "    task\n"
            "      id=\"c\"\n"
            "      name=\"Child\"\n"
            "      type=\"interaction\"\n"
            "      task\n"
            "        id=\"g\"\n"
            "        name=\"Grandchild\"\n"
            "        event\n"
            "          id=\"event1\"\n"
            "      event\n"
            "        id=\"event2\"\n"
            "    event\n"
            "      id=\"event5\"\n",
            "",
            "<taskrule id=\"p\" name=\"Parent\">\n"
            "<event  id=\"event5\"/>\n"
            "</taskrule>\n"
            "<taskrule id=\"c\" name=\"Child\">\n"
            "<event  id=\"event2\"/>\n"
            "</taskrule>\n"
            "<taskrule id=\"g\" name=\"Grandchild\">\n"
            "<event  id=\"event1\"/>\n"
            "</taskrule>\n"
            "</scenario>\n",
            ">" },
        ScenarioCase { "tasks_with_fewer_than_two_attributes",
            "taskmodel\n"
            "  task\n"
            "    id=\"solo\"\n"
            "  task\n"
            "    event\n"
            "      id=\"event1\"\n"
            "  task\n"
            "    name=\"n\"\n"
            "    event\n"
            "      id=\"event2\"\n",
            "",
            "<taskrule id=\"solo\"/>\n"
            "<taskrule >\n"
            "<event  id=\"event1\"/>\n"
            "</taskrule>\n"
            "<taskrule name=\"n\">\n"
            "<event  id=\"event2\"/>\n"
            "</taskrule>\n"
            "</scenario>\n",
            ">" },
        // The player knows a rule by the task's id and name.
        ScenarioCase { "id_and_name_wherever_they_stand",
            "taskmodel\n"
            "  task\n"
            "    type=\"interaction\"\n"
            "    id=\"t1\"\n"
            "    name=\"Pay\"\n"
            "  task\n"
            "    name=\"Other\"\n"
            "    event\n"
            "      id=\"event1\"\n"
            "    id=\"t2\"\n",
            "",
            "<taskrule id=\"t1\" name=\"Pay\"/>\n"
            "<taskrule id=\"t2\" name=\"Other\">\n"
            "<event  id=\"event1\"/>\n"
            "</taskrule>\n"
            "</scenario>\n",
            ">" },
        ScenarioCase { "single_byte_text_written_as_utf8",
            "taskmodel\n"
            "  task\n"
            "    id=\"t\xE9\"\n"
            "    name=\"Caf\xE9\"\n"
            "    event\n"
            "      description=\"\xE9\"\n",
            "",
            "<taskrule id=\"t\xC3\xA9\" name=\"Caf\xC3\xA9\">\n"
            "<event  description=\"\xC3\xA9\"/>\n"
            "</taskrule>\n"
            "</scenario>\n",
            ">" },
        ScenarioCase { "special_characters_escaped",
            "taskmodel\n"
            "  task\n"
            "    id=\"t&1\"\n"
            "    name=\"<Pay> \"now\"\"\n"
            "    event\n"
            "      description=\"a<b & c\"\n",
            "",
            "<taskrule id=\"t&amp;1\" name=\"&lt;Pay&gt; &quot;now&quot;\">\n"
            "<event  description=\"a&lt;b &amp; c\"/>\n"
            "</taskrule>\n"
            "</scenario>\n",
            ">" },
        // TaskRuleEnding keeps the value of the save before when no task
        // sets it, but no taskrule is open to close.
        ScenarioCase { "ending_carried_over_without_tasks", "taskmodel\n  id=\"7\"\n", ">", "</scenario>\n", ">" },
        ScenarioCase { "ending_replaced_by_a_task_without_events", "taskmodel\n  task\n    id=\"a\"\n    name=\"b\"\n",
            ">", "<taskrule id=\"a\" name=\"b\"/>\n</scenario>\n", "/>" }),
    [](const testing::TestParamInfo<ScenarioCase>& info) { return info.param.name; });

TEST(HasEvents, OnlyAChildWhoseTextIsExactlyEvent)
{
    EXPECT_TRUE(HasEvents(treeFrom("task\n  id=\"a\"\n  event\n")->child(0)));
    EXPECT_FALSE(HasEvents(treeFrom("task\n  events\n  <event  id=\"a\"/>\n  task\n    event\n")->child(0)));
}

} // namespace
