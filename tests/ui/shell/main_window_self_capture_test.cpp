#include "core/base/program_state.h"
#include "core/base/tree_node.h"
#include "core/capture/event_records.h"
#include "core/capture/self_capture.h"
#include "core/capture/snapshot_list.h"
#include "platform/fake/fake_platform.h"
#include "ui/capture/self_capture_commands.h"
#include "ui/capture/tray_icon.h"
#include "ui/editor/capture_window.h"
#include "ui/fake_app_context.h"
#include "ui/shell/main_window.h"
#include "ui/shell/project_commands.h"
#include "ui/ui_test_app.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace gestalo::ui {
namespace {

class SelfCaptureWindowTest : public testing::Test, protected gestalo::test::FakeAppContext {
protected:
    SelfCaptureWindowTest()
        : window((gestalo::test::testApplication(), context), systemInfo)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowExposed(&window);
    }

    std::vector<CaptureWindow*> captureWindows() const
    {
        std::vector<CaptureWindow*> out;
        for (QMdiSubWindow* sub : window.mdiArea()->subWindowList())
            if (auto* capture = qobject_cast<CaptureWindow*>(sub->widget()))
                out.push_back(capture);
        return out;
    }

    platform::fake::FakeSystemInfo systemInfo;
    MainWindow window;
};

TEST_F(SelfCaptureWindowTest, ClicksAndKeysInOwnWindowsReachTheHandedOverCapture)
{
    QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier); // Begin Self Capture
    ASSERT_TRUE(state.SelfCapture);
    EXPECT_TRUE(window.action("SelfCapture1")->isVisible());
    EXPECT_TRUE(window.action("StopSelfCapture1")->isVisible());

    const QPoint at(120, 140);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    QTest::keyClick(window.windowHandle(), Qt::Key_A);
    window.action("StopSelfCapture1")->trigger();
    EXPECT_FALSE(state.SelfCapture);

    const auto windows = captureWindows();
    ASSERT_EQ(windows.size(), 1u);
    const core::Capture& capture = windows[0]->capture();
    std::vector<std::string> types;
    for (int i = 0; i < capture.eventTree().childCount(); ++i)
        types.push_back(core::ExtractValueFromTTreeNode(capture.eventTree().child(i), "ty"));
    EXPECT_THAT(types, testing::ElementsAre("LeftButtonDown", "LeftButtonUp", "KeyDown", "KeyUp"));
    const core::TreeNode& first = capture.eventTree().child(0);
    EXPECT_EQ(core::ExtractValueFromTTreeNode(first, "id"), "event0");
    const QPoint global = window.windowHandle()->mapToGlobal(at);
    EXPECT_EQ(core::ExtractValueFromTTreeNode(first, "x="), std::to_string(global.x()));
    EXPECT_EQ(core::ExtractValueFromTTreeNode(first, "y="), std::to_string(global.y()));
    EXPECT_EQ(core::ExtractValueFromTTreeNode(capture.eventTree().child(2), "ke"), "97");

    // The simulation document stays open for storage to close.
    ASSERT_EQ(capture.simulationLines().size(), 5u);
    EXPECT_THAT(capture.simulationLines()[1], testing::StartsWith("<task id=\"task0\""));
    EXPECT_NE(capture.simulationLines().back(), "</simulation>");
    // Every message seen is counted in the activity lines, recorded or not.
    const auto& activity = capture.MemoActivity();
    EXPECT_THAT(activity, testing::Contains("513"));
    EXPECT_THAT(activity, testing::Contains("257"));
    EXPECT_EQ(std::count_if(activity.begin(), activity.end(),
                  [](const std::string& line) { return line.find(" at time:") != std::string::npos; }),
        4);
    // The self capture's shots are its own.
    const core::BitmapList& shots = windows[0]->session().bitmapList();
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(shots[0].EventId, "event0");
    EXPECT_TRUE(windows[0]->isModified()) << "closing asks before the records are lost";
}

TEST_F(SelfCaptureWindowTest, PauseOpensAnotherCaptureWindowBesideAnOpenOne)
{
    window.projectCommands().newCapture();
    window.show();
    ASSERT_EQ(captureWindows().size(), 1u);
    window.selfCaptureCommands().beginSelfCapture();
    window.selfCaptureCommands().pauseSelfCapture();
    EXPECT_EQ(captureWindows().size(), 2u);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SelfCaptureWindowTest, TrayStopKeepsNothing)
{
    window.selfCaptureCommands().beginSelfCapture();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 60));
    emit window.tray().stopLocalHookRequested();
    EXPECT_FALSE(state.SelfCapture);
    EXPECT_TRUE(captureWindows().empty());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 60));
    EXPECT_FALSE(window.selfCaptureCommands().selfCapturer().target()) << "nothing of it is kept";
}

} // namespace
} // namespace gestalo::ui
