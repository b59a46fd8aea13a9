#include "core/capture/capture.h"
#include "core/editor/task_model_reader.h"
#include "ui/editor/task_tree_model.h"
#include "ui/ui_test_app.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace gestalo;

namespace {

TEST(TaskTreeModel, ShowsALoadedTaskModelAndFollowsReplacement)
{
    test::testApplication();
    core::Capture capture;
    ui::TaskTreeModel model(capture);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);

    const auto file = std::filesystem::temp_directory_path() / ("gestalo_task_" + std::to_string(getpid()) + ".usi");
    std::ofstream(file) << "<TaskModel name=\"Shop\"><Task name=\"Pay\"><Task name=\"Card\"/></Task></TaskModel>";
    core::loadTaskModel(capture.taskTree(), file);
    capture.notifyTaskTreeReset();
    std::filesystem::remove(file);

    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex top = model.index(0, 0);
    EXPECT_GT(model.rowCount(top), 0);
    // Every node reads back through its parent.
    const QModelIndex child = model.index(0, 0, top);
    EXPECT_EQ(model.parent(child), top);
    EXPECT_FALSE(model.data(top, Qt::DisplayRole).toString().isEmpty());

    capture.taskTree().clearChildren();
    capture.notifyTaskTreeReset();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
