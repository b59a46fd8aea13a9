#include "core/capture/capture.h"
#include "core/editor/task_model_reader.h"
#include "ui/editor/task_tree_model.h"
#include "ui/ui_test_app.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace gestalo;

namespace {

// The model as the view sees it: one line per row, indented by depth, each
// row found again through its parent.
std::string dump(const QAbstractItemModel& model, const QModelIndex& parent = {}, int depth = 0)
{
    std::string out;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (model.parent(index) != parent)
            out += "(wrong parent) ";
        out += std::string(static_cast<size_t>(depth), ' ')
            + model.data(index, Qt::DisplayRole).toString().toStdString() + "\n" + dump(model, index, depth + 1);
    }
    return out;
}

TEST(TaskTreeModel, ShowsALoadedTaskModelAndFollowsReplacement)
{
    test::testApplication();
    core::Capture capture;
    ui::TaskTreeModel model(capture);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);

    const auto file = std::filesystem::temp_directory_path() / ("gestalo_task_" + std::to_string(getpid()) + ".usi");
    std::ofstream(file) << "<taskmodel name=\"Shop\"><task name=\"Pay\"><task name=\"Card\"/></task>"
                           "<task name=\"Leave\"/></taskmodel>";
    core::loadTaskModel(capture.taskTree(), file);
    capture.notifyTaskTreeReset();
    std::filesystem::remove(file);

    EXPECT_EQ(dump(model),
        "taskmodel\n"
        " name=\"Shop\"\n"
        " task\n"
        "  name=\"Pay\"\n"
        "  task\n"
        "   name=\"Card\"\n"
        " task\n"
        "  name=\"Leave\"\n");

    capture.taskTree().clearChildren();
    capture.notifyTaskTreeReset();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
