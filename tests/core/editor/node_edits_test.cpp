#include "core/editor/node_edits.h"

#include "core/base/tree_node.h"
#include "core/capture/capture.h"
#include "core/capture/event_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace gestalo::core;
using testing::ElementsAre;

namespace {

class Heard final : public CaptureListener {
public:
    void eventNodeChanged(TreeNode& node) override { changed.push_back(node.text()); }
    void eventIconsChanged() override { ++icons; }
    std::vector<std::string> changed;
    int icons = 0;
};

class NodeEdits : public testing::Test {
protected:
    NodeEdits()
    {
        AddEventsNode(capture, { .id = "1", .time = "10", .type = "LeftButtonDown", .x = "5", .y = "6", .key = "-1" });
        capture.addListener(heard);
    }
    ~NodeEdits() override { capture.removeListener(heard); }

    TreeNode& child(const std::string& prefix)
    {
        TreeNode& event = capture.eventTree().child(0);
        for (int i = 0; i < event.childCount(); ++i)
            if (event.child(i).text().rfind(prefix, 0) == 0)
                return event.child(i);
        throw std::runtime_error(prefix);
    }

    Capture capture;
    Heard heard;
};

TEST_F(NodeEdits, AnnounceEachChangedRowOnceAndTheIconsOnlyWhenAsked)
{
    TreeNode& fail = child("fail=");
    TreeNode& valid = child("valid=");
    applyNodeTexts(
        capture, { { &fail, "fail=\"1\"" }, { &valid, "valid=\"0\"" }, { &fail, "fail=\"0\"" } }, EventIcons::Keep);
    EXPECT_EQ(fail.text(), "fail=\"0\"");
    EXPECT_THAT(heard.changed, ElementsAre("fail=\"0\"", "event", "valid=\"0\""));
    EXPECT_EQ(heard.icons, 0);

    applyNodeTexts(capture, { { &fail, "fail=\"1\"" } }, EventIcons::Recompute);
    EXPECT_EQ(heard.icons, 1);
}

TEST_F(NodeEdits, ChangesGoBackInReverseSoANodeWrittenTwiceGetsItsFirstText)
{
    TreeNode& before = child("before=");
    const std::vector<NodeTextChange> changes { { &before, "before=\"\"", "before=\"1.jpg\"" },
        { &before, "before=\"1.jpg\"", "before=\"2.jpg\"" } };
    applyNodeTexts(capture, forwardEdits(changes), EventIcons::Recompute);
    EXPECT_EQ(before.text(), "before=\"2.jpg\"");
    applyNodeTexts(capture, backwardEdits(changes), EventIcons::Recompute);
    EXPECT_EQ(before.text(), "before=\"\"");
}

TEST(HotAreaValues, ComeFromTheCornersAChangeWrites)
{
    TreeNode event("event");
    TreeNode& x1 = event.addChild("x1=\"\"");
    TreeNode& y2 = event.addChild("y2=\"\"");
    TreeNode& text = event.addChild("description=\"\"");
    const auto values = hotAreaValues({ { &x1, "x1=\"\"", "x1=\"120\"" }, { &y2, "y2=\"\"", "y2=\"-4\"" },
        { &text, "description=\"\"", "description=\"x1=\\\"9\\\"\"" } });
    EXPECT_EQ(values[0], std::optional<std::string>("120"));
    EXPECT_EQ(values[1], std::nullopt);
    EXPECT_EQ(values[2], std::nullopt);
    EXPECT_EQ(values[3], std::optional<std::string>("-4"));
}

} // namespace
