// The activity chart of an opened or saved project, and the big chart that
// a double click on it opens.

#include "core/base/program_state.h"
#include "core/storage/project_writer.h"
#include "core/storage/storage_test_support.h"
#include "core/visual/activity_chart.h"
#include "platform/fake/fake_platform.h"
#include "ui/editor/activity_pane.h"
#include "ui/editor/capture_window.h"
#include "ui/editor/editor_commands.h"
#include "ui/project_save_wait.h"
#include "ui/saved_project_window.h"
#include "ui/shell/main_window.h"
#include "ui/shell/project_commands.h"
#include "ui/ui_test_app.h"
#include "ui/visual/activity_chart_view.h"
#include "ui/visual/big_chart_window.h"

#include <QApplication>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace gestalo;
using testing::HasSubstr;
using testing_support::fileText;
using testing_support::putFile;
namespace fs = std::filesystem;

namespace {

class MainWindowChartTest : public gestalo::test::SavedProjectWindowTest {
protected:
    ui::ActivityChartView& chartOf(ui::CaptureWindow& capture) { return *capture.activityPane().chart(); }
};

int firstBarOf(const core::ActivityChart& chart, int64_t eventNumber)
{
    for (size_t i = 0; i < chart.bars.size(); ++i)
        if (chart.bars[i].eventNumber == eventNumber)
            return static_cast<int>(i);
    return -1;
}

TEST_F(MainWindowChartTest, OpenedProjectIsChartedAndTheBigChartSelectsItsEvents)
{
    ASSERT_TRUE(open());
    ui::CaptureWindow* capture = window.activeCaptureWindow();
    ASSERT_NE(capture, nullptr);
    const auto activity = chartOf(*capture).activity();
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->bars.size(), 2u + 9u);
    EXPECT_EQ(activity->horizontalMaximum, 301);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();

    ui::BigChartWindow* big = window.editorCommands().bigChartWindow();
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(big->isVisible());
    QTest::mouseDClick(chartOf(*capture).viewport(), Qt::LeftButton, {}, chartOf(*capture).viewport()->rect().center());
    ASSERT_TRUE(big->isVisible());
    EXPECT_EQ(big->windowTitle(), "Big Chart");
    EXPECT_EQ(big->size(), QSize(1008, 640));
    EXPECT_EQ(big->chartView().activity(), activity);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(big));

    // A click on the key's bar selects event 2 in the capture's tree, shown on the Edit page.
    capture->pages()->setCurrentIndex(0);
    ui::ActivityChartView& bigView = big->chartView();
    QTest::mouseClick(
        bigView.viewport(), Qt::LeftButton, {}, bigView.barRect(firstBarOf(*activity, 2)).center().toPoint());
    ASSERT_NE(capture->selection().selected(), nullptr);
    EXPECT_EQ(capture->selection().selected(), &capture->capture().eventTree().child(1));
    EXPECT_TRUE(capture->isEditPageShown());

    // Saving charts the saved document anew.
    EXPECT_TRUE(test::saveAllAndWait(window, QString::fromStdString((temp.path() / "copy").string())));
    EXPECT_NE(chartOf(*capture).activity(), activity);
    EXPECT_EQ(chartOf(*capture).activity()->bars.size(), activity->bars.size());

    // The chart of a closed capture does not stay on the screen.
    dialogs.messages.clear();
    window.projectCommands().closeCaptureWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(big->isVisible());
}

TEST_F(MainWindowChartTest, TimeThatIsNoNumberLeavesTheChartEmptyAndSaysWhichEvent)
{
    std::string text = fileText(xml);
    const std::string good = "time=\"300\"";
    ASSERT_NE(text.find(good), std::string::npos);
    text.replace(text.find(good), good.size(), "time=\"3OO\"");
    putFile(xml, text);

    ASSERT_TRUE(open());

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_THAT(dialogs.messages[0], HasSubstr("event \"task2\" (KeyDown) has the time \"3OO\""));
    const auto activity = chartOf(*window.activeCaptureWindow()).activity();
    ASSERT_NE(activity, nullptr);
    EXPECT_TRUE(activity->bars.empty());
}

} // namespace
