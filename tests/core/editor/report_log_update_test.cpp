#include "core/editor/report_log_update.h"

#include "core/base/error.h"
#include "core/editor/task_model_test_support.h"
#include "core/storage/storage_test_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace gestalo::core;
using namespace gestalo::testing_support;

namespace {

const char* const kSummaryElements[]
    = { "mousePress", "mouseRelease", "keyboardPress", "keyboardRelease", "joystickBtnPress", "joystickBtnRelease" };

// A saved log as the recorder writes it, with the given action lines.
std::string logWith(const std::string& actions)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<SimulationReport>\r\n"
                       "<startTime t=\"2024/03/05 - 14.07:09.045\"/>\r\n"
                       "<stopTime t=\"2024/03/05 - 14.07:21.545\"/>\r\n"
                       "<simDuration t=\"12.5\"/>\r\n";
    for (const char* element : kSummaryElements)
        text += std::string("<") + element + " accuracy =\"-1\" missRate=\"-1\"/>\r\n";
    return text + "<simActions>\r\n" + actions + "</simActions>\r\n</SimulationReport>\r\n";
}

std::string press(int n, const char* type)
{
    return "<action id=\"event" + std::to_string(n) + "\" type=\"" + type + "\" time=\"" + std::to_string(n * 10)
        + "\" valid=\"1\" fail=\"0\" immersive=\"0\" text=\"0\" x=\"5\" y=\"6\" button=\"left\" />\r\n";
}

std::string key(int n, const char* type)
{
    return "<action id=\"event" + std::to_string(n) + "\" type=\"" + type + "\" time=\"" + std::to_string(n * 10)
        + "\" valid=\"1\" fail=\"0\" immersive=\"0\" text=\"1\" key=\"97\"/>\r\n";
}

// An event node with the id, time, type and valid children; type is the third child, as recorded.
std::string event(int n, const char* kind, int valid)
{
    return "event\n  id=\"event" + std::to_string(n) + "\"\n  time=\"" + std::to_string(n * 10) + "\"\n  type=\"" + kind
        + "\"\n  fail=\"0\"\n  valid=\"" + std::to_string(valid) + "\"\n";
}

struct Evaluated {
    std::map<std::string, std::string> summary; // element -> "accuracy/missRate"
    std::vector<std::string> valid; // per action, "" without the attribute
};

Evaluated evaluate(const std::string& text)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text.c_str()));
    Evaluated result;
    for (const char* element : kSummaryElements) {
        const pugi::xml_node node = document.document_element().child(element);
        result.summary[element]
            = std::string(node.attribute("accuracy").value()) + "/" + node.attribute("missRate").value();
    }
    for (pugi::xml_node action : document.document_element().child("simActions").children())
        result.valid.push_back(action.attribute("valid").value());
    return result;
}

struct LogCase {
    const char* name;
    std::string events;
    std::string actions;
    std::map<std::string, std::string> summary; // the elements that change; the others keep "-1/-1"
    std::vector<std::string> valid;
};

class LogEvaluation : public testing::TestWithParam<LogCase> { };

TEST_P(LogEvaluation, FillsFiguresAndValidFlagsFromTheEventTree)
{
    const std::string updated
        = updatedReportLogText(logWith(GetParam().actions), countValidFlags(*treeFrom(GetParam().events)), "N.log");
    const Evaluated result = evaluate(updated);
    for (const char* element : kSummaryElements) {
        const auto changed = GetParam().summary.find(element);
        EXPECT_EQ(result.summary.at(element), changed == GetParam().summary.end() ? "-1/-1" : changed->second)
            << element;
    }
    EXPECT_EQ(result.valid, GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Logs, LogEvaluation,
    testing::Values(
        LogCase { "one_of_four_left_presses_not_valid",
            event(1, "LeftButtonDown", 1) + event(2, "LeftButtonUp", 1) + event(3, "LeftButtonDown", 0)
                + event(4, "LeftButtonUp", 1) + event(5, "LeftButtonDown", 1) + event(6, "LeftButtonUp", 1)
                + event(7, "LeftButtonDown", 1) + event(8, "LeftButtonUp", 1),
            press(1, "mousePress") + press(2, "mouseRelease") + press(3, "mousePress") + press(4, "mouseRelease")
                + press(5, "mousePress") + press(6, "mouseRelease") + press(7, "mousePress") + press(8, "mouseRelease"),
            { { "mousePress", "0.75/0.25" }, { "mouseRelease", "1/0" } }, { "1", "1", "0", "1", "1", "1", "1", "1" } },
        // F10 adds a key action but no event node: from there on the
        // flags go to the action before their own.
        LogCase { "f10_shifts_the_valid_flags", event(1, "KeyDown", 1) + event(3, "KeyDown", 0) + event(4, "KeyUp", 0),
            key(1, "keyPress") + key(2, "keyPress") + key(3, "keyPress") + key(4, "keyRelease"),
            { { "keyboardPress", "0.5/0.5" }, { "keyboardRelease", "0/1" } }, { "1", "0", "0", "1" } },
        LogCase { "every_kind_of_a_group_counts_and_thirds_have_fifteen_digits",
            event(1, "RightButtonDown", 1) + event(2, "MiddleButtonDown", 0) + event(3, "LeftButtonDown", 1)
                + event(4, "JoyForthDown", 0) + event(5, "JoySecondaryUp", 1),
            "",
            { { "mousePress", "0.666666666666667/0.333333333333333" }, { "joystickBtnPress", "0/1" },
                { "joystickBtnRelease", "1/0" } },
            {} },
        // Moves and out-of-area events have valid flags too: they take
        // their place in the order but count in no group.
        LogCase { "kinds_in_no_group_not_counted",
            event(1, "MouseMove", 0) + event(2, "OutOfArea", 1) + event(3, "KeyDown", 1),
            key(1, "keyPress") + key(2, "keyPress") + key(3, "keyPress") + key(4, "keyPress"),
            { { "keyboardPress", "1/0" } }, { "0", "1", "1", "1" } },
        // A node with a valid child but no third child has no kind to count under.
        LogCase { "node_without_kind", "event\n  id=\"event1\"\n  valid=\"0\"\n", key(1, "keyPress"), {}, { "0" } }),
    [](const testing::TestParamInfo<LogCase>& info) { return info.param.name; });

TEST(LogEvaluationText, KeepsAttributeOrderOneElementALineWithCrLf)
{
    const std::string updated = updatedReportLogText(
        logWith(press(1, "mousePress")), countValidFlags(*treeFrom(event(1, "LeftButtonDown", 0))), "N.log");
    const std::string unchanged = "<mouseRelease accuracy=\"-1\" missRate=\"-1\" />\r\n"
                                  "<keyboardPress accuracy=\"-1\" missRate=\"-1\" />\r\n"
                                  "<keyboardRelease accuracy=\"-1\" missRate=\"-1\" />\r\n"
                                  "<joystickBtnPress accuracy=\"-1\" missRate=\"-1\" />\r\n"
                                  "<joystickBtnRelease accuracy=\"-1\" missRate=\"-1\" />\r\n";
    EXPECT_EQ(updated,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<SimulationReport>\r\n"
        "<startTime t=\"2024/03/05 - 14.07:09.045\" />\r\n"
        "<stopTime t=\"2024/03/05 - 14.07:21.545\" />\r\n"
        "<simDuration t=\"12.5\" />\r\n"
        "<mousePress accuracy=\"0\" missRate=\"1\" />\r\n"
            + unchanged
            + "<simActions>\r\n"
              "<action id=\"event1\" type=\"mousePress\" time=\"10\" valid=\"0\" fail=\"0\" immersive=\"0\" "
              "text=\"0\" x=\"5\" y=\"6\" button=\"left\" />\r\n"
              "</simActions>\r\n"
              "</SimulationReport>\r\n");
}

TEST(LogEvaluationText, RefusesTextThatIsNotXml)
{
    try {
        updatedReportLogText("<SimulationReport><simActions>", {}, "/p/N.log");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("/p/N.log"), std::string::npos) << e.what();
    }
}

TEST(UpDateLogFile, RewritesTheFileOrLeavesItAsItWas)
{
    TempFolder folder;
    const fs::path log = folder.path() / "N.log";
    putFile(log, logWith(key(1, "keyPress")));
    UpDateLogFile(log, *treeFrom(event(1, "KeyDown", 0)));
    EXPECT_EQ(evaluate(fileText(log)).summary.at("keyboardPress"), "0/1");

    const std::string broken = "<SimulationReport>\r\n<simActions>\r\n";
    putFile(log, broken);
    EXPECT_THROW(UpDateLogFile(log, *treeFrom(event(1, "KeyDown", 0))), Error);
    EXPECT_EQ(fileText(log), broken);
}

} // namespace
