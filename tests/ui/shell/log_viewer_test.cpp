#include "ui/shell/log_viewer.h"

#include "core/base/atomic_file.h"
#include "core/base/program_state.h"
#include "core/capture/report_log.h"
#include "core/capture/snapshot_list.h"
#include "core/shell/log_file.h"
#include "platform/fake/fake_platform.h"
#include "ui/common/app_context.h"
#include "ui/fake_app_context.h"
#include "ui/ui_test_app.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

namespace gestalo::ui {
namespace {

namespace fs = std::filesystem;

class LogViewerTest : public ::testing::Test, protected gestalo::test::FakeAppContext {
protected:
    LogViewerTest()
    {
        gestalo::test::testApplication();
        std::string pattern = (fs::temp_directory_path() / "gestalo-logviewer-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        viewer = std::make_unique<LogViewer>(context);
    }
    ~LogViewerTest() override
    {
        viewer.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // A saved project "demo" whose log file holds text.
    void saveProject(const std::string& text)
    {
        project.OpenFileDirectory = folder.string() + "/";
        project.OpenFileName = "demo";
        core::writeFileAtomically(folder / "demo.log", text, core::FileSync::None);
    }

    QString memo() const { return viewer->logText()->toPlainText(); }

    fs::path folder;
    std::unique_ptr<LogViewer> viewer;
};

TEST_F(LogViewerTest, WindowLayout)
{
    EXPECT_EQ(viewer->windowTitle(), "LogFile preview");
    EXPECT_TRUE(viewer->logText()->isReadOnly());
    EXPECT_EQ(viewer->logText()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(viewer->closeButton()->text(), "Close");
    EXPECT_FALSE(viewer->isModal());
}

TEST_F(LogViewerTest, WithoutCaptureOnlyTheMessage)
{
    saveProject("<SimulationReport>\r\n");
    log.setLines({ "in memory" });
    viewer->openViewer(nullptr);
    EXPECT_EQ(dialogs.messages, std::vector<std::string> { "Open a project to see the log file!" });
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(log.lines(), std::vector<std::string> { "in memory" });
}

TEST_F(LogViewerTest, ALogNotInMemoryIsReadFromTheProjectFile)
{
    saveProject("<SimulationReport>\r\n<simActions>\r\n<action n=\"1\"/>\r\n");
    viewer->openViewer(firstSession.get());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(memo(), "<SimulationReport>\n<simActions>\n<action n=\"1\"/>");
    // The viewer's content is the log a later save writes.
    EXPECT_EQ(log.lines(), (std::vector<std::string> { "<SimulationReport>", "<simActions>", "<action n=\"1\"/>" }));

    viewer->closeButton()->click();
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(memo(), "<SimulationReport>\n<simActions>\n<action n=\"1\"/>");

    // The log in memory (evaluated, say) is what the next save writes: a
    // file changed elsewhere does not replace it.
    core::writeFileAtomically(folder / "demo.log", "edited\nelsewhere\n", core::FileSync::None);
    viewer->openViewer(firstSession.get());
    EXPECT_EQ(memo(), "<SimulationReport>\n<simActions>\n<action n=\"1\"/>");
}

// A new recording after a project was opened keeps its own log: the
// previous project's log file is no longer the open project's.
TEST_F(LogViewerTest, NewRecordingKeepsItsLog)
{
    saveProject("old project's log\r\n");
    core::forgetOpenProject(project);
    log.open(core::LocalDateTime { 2024, 3, 5, 14, 7, 9, 45 });
    log.appendAction("<action n=\"1\"/>");
    const std::vector<std::string> recorded = log.lines();

    viewer->openViewer(firstSession.get());

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(log.lines(), recorded);
    EXPECT_EQ(memo().split('\n').size(), static_cast<qsizetype>(recorded.size()));
    EXPECT_TRUE(memo().endsWith("<action n=\"1\"/>"));
}

TEST_F(LogViewerTest, FollowsTheLogShownOrNot)
{
    viewer->openViewer(firstSession.get());
    log.open(core::LocalDateTime { 2024, 3, 5, 14, 7, 9, 45 });
    log.appendAction("<action n=\"1\"/>");
    log.appendAction("<action n=\"2\"/>");
    auto expected = [&] {
        QStringList lines;
        for (const std::string& line : log.lines())
            lines.push_back(QString::fromLatin1(line));
        return lines.join('\n');
    };
    EXPECT_EQ(memo(), expected());

    // Closing inserts lines in the middle, which appending alone would miss.
    log.close(core::LocalDateTime { 2024, 3, 5, 14, 8, 0, 0 }, 51000);
    EXPECT_EQ(memo(), expected());

    viewer->hide();
    log.setLines({ "while hidden" });
    viewer->show();
    EXPECT_EQ(memo(), "while hidden");
}

TEST_F(LogViewerTest, UnreadableLogIsReportedAndTheLogKept)
{
    project.OpenFileDirectory = folder.string() + "/";
    project.OpenFileName = "demo";
    fs::create_directory(folder / "demo.log"); // not a file
    viewer->openViewer(firstSession.get());
    EXPECT_EQ(dialogs.messages, std::vector<std::string> { "No log file was found" });
    EXPECT_EQ(memo(), "");
}

} // namespace
} // namespace gestalo::ui
