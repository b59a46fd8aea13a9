/*
 * Tests Capture's change notifications and its handling of the closing simulation line. The
 * fixture registers a LoggingListener that writes each callback into one log. The about-to-add
 * callback also records the tree's current child count, which proves the notice arrives before the
 * node is inserted. The tests fix the exact order of notices across all kinds of change, show that
 * a listener added twice is told once and a removed one not at all, and show when
 * appendClosingLineIfMissing adds a line.
 */
#include "core/capture/capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gestalo::core {
namespace {

struct LoggingListener : CaptureListener {
    // "about 0 of 0" means the row is announced while the tree still holds no children.
    void eventNodeAboutToBeAdded(int row) override
    {
        // The tree must still be in its old state here, as item views require.
        log.push_back("about " + std::to_string(row) + " of " + std::to_string(capture->eventTree().childCount()));
    }
    void eventNodeAdded(TreeNode& node) override { log.push_back("added " + node.text()); }
    void eventNodeChanged(TreeNode& node) override { log.push_back("changed " + node.text()); }
    void eventTreeReset() override { log.push_back("tree reset"); }
    void activityLineAdded(const std::string& line) override { log.push_back("activity " + line); }
    void activityReset() override { log.push_back("activity reset"); }
    void simulationLineAdded(const std::string& line) override { log.push_back("simulation " + line); }
    void simulationReset() override { log.push_back("simulation reset"); }
    void labelsChanged() override { log.push_back("labels"); }

    // Set in SetUp before registration so that the very first about-to-add callback can read the
    // tree.
    Capture* capture = nullptr;
    std::vector<std::string> log;
};

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        listener.capture = &capture;
        capture.addListener(listener);
    }

    Capture capture;
    LoggingListener listener;
};

TEST_F(CaptureTest, ListenersSeeEveryChangeInOrder)
{
    capture.appendEventNode(std::make_unique<TreeNode>("e0"));
    capture.appendEventNode(std::make_unique<TreeNode>("e1"));
    capture.appendActivityLine("a");
    capture.appendSimulationLine("s");
    capture.notifyLabelsChanged();
    // Child 1 is e1, so the log shows "changed e1".
    capture.notifyEventNodeChanged(capture.eventTree().child(1));
    // Replacing the lines sends one reset and no per-line notice.
    capture.setSimulationLines({ "x", "y" });
    capture.clearActivity();
    capture.clearEventTree();

    // Each append sends about then added, with the count still at the old size: 0 of 0, then 1 of
    // 1.
    EXPECT_EQ(listener.log,
        (std::vector<std::string> { "about 0 of 0", "added e0", "about 1 of 1", "added e1", "activity a",
            "simulation s", "labels", "changed e1", "simulation reset", "activity reset", "tree reset" }));
    EXPECT_EQ(capture.simulationLines(), (std::vector<std::string> { "x", "y" }));
    EXPECT_TRUE(capture.MemoActivity().empty());
    EXPECT_EQ(capture.eventTree().childCount(), 0);
}

TEST_F(CaptureTest, RemovedOrDuplicateListenersAreToldOnce)
{
    LoggingListener second;
    second.capture = &capture;
    capture.addListener(second);
    // Adding the same listener a second time must not make it hear each change twice.
    capture.addListener(second);
    capture.appendActivityLine("a");
    capture.removeListener(listener);
    capture.appendActivityLine("b");
    EXPECT_EQ(listener.log, (std::vector<std::string> { "activity a" }));
    EXPECT_EQ(second.log, (std::vector<std::string> { "activity a", "activity b" }));
    // second is a local that ends before the fixture's capture does, so it is removed here.
    capture.removeListener(second);
}

TEST_F(CaptureTest, ClosingLineIsAddedOnlyWhenMissing)
{
    struct Case {
        std::vector<std::string> lines;
        bool appended;
    };
    // Only a last line exactly equal to "</simulation>" counts. A closing line followed by another
    // line, or one with a trailing blank, still gets a new one appended.
    const std::vector<Case> cases = {
        { {}, true },
        { { "<simulation id=\"1\">" }, true },
        { { "<simulation id=\"1\">", "</simulation>" }, false },
        { { "</simulation>", "<task />" }, true },
        { { "</simulation> " }, true },
    };
    for (const auto& c : cases) {
        capture.setSimulationLines(c.lines);
        EXPECT_EQ(capture.appendClosingLineIfMissing(), c.appended);
        // Whether or not a line was appended, the list must end with the closing line.
        EXPECT_EQ(capture.simulationLines().back(), "</simulation>");
        EXPECT_EQ(capture.simulationLines().size(), c.lines.size() + (c.appended ? 1 : 0));
    }
}

} // namespace
} // namespace gestalo::core
