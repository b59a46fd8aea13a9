#include "ui/shell/document_opener.h"

#include "platform/fake/fake_platform.h"
#include "ui/ui_test_app.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace gestalo::ui {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

// A folder holding the document and, as the only thing on PATH, a stand-in
// for xdg-open that exits with the given code.
class DocumentOpenerTest : public testing::Test {
protected:
    DocumentOpenerTest()
    {
        gestalo::test::testApplication();
        std::string pattern = (fs::temp_directory_path() / "gestalo-opener-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        fs::create_directory(folder / "bin");
        std::ofstream(folder / "Gestalo-GUI.pdf") << "%PDF-1.4\n";
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        ::setenv("PATH", (folder / "bin").c_str(), 1);
    }
    ~DocumentOpenerTest() override
    {
        ::setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(folder);
    }

    void installLauncher(int exitCode)
    {
        const fs::path launcher = folder / "bin" / "xdg-open";
        std::ofstream(launcher) << "#!/bin/sh\necho \"$1\" > \"" << (folder / "opened").string() << "\"\nexit "
                                << exitCode << "\n";
        fs::permissions(launcher, fs::perms::owner_all);
    }

    // Runs the launcher to its end, as the event loop would.
    void open(const fs::path& document)
    {
        QProcess* process = openDocument(QString::fromStdString(document.string()), dialogs);
        if (!process)
            return;
        QSignalSpy finished(process, &QProcess::finished);
        QSignalSpy failed(process, &QProcess::errorOccurred);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty() || !failed.isEmpty(); }, 10000));
    }

    std::string noViewer() const
    {
        return "No viewer was found for Gestalo-GUI.pdf. The file is at " + (folder / "Gestalo-GUI.pdf").string() + ".";
    }

    fs::path folder;
    std::string savedPath;
    platform::fake::FakeUserDialogs dialogs;
};

TEST_F(DocumentOpenerTest, AViewerOpensTheFileSilently)
{
    installLauncher(0);
    open(folder / "Gestalo-GUI.pdf");
    EXPECT_TRUE(dialogs.messages.empty());
    std::ifstream opened(folder / "opened");
    std::string argument;
    std::getline(opened, argument);
    EXPECT_EQ(argument, (folder / "Gestalo-GUI.pdf").string());
}

TEST_F(DocumentOpenerTest, NoViewerSaysSoAndWhereTheFileIs)
{
    struct Case {
        const char* name;
        int launcherExit; // -1: no launcher installed
    };
    for (const Case& c :
        { Case { "no launcher", -1 }, Case { "launcher finds no program", 3 }, Case { "opening failed", 4 } }) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        if (c.launcherExit >= 0)
            installLauncher(c.launcherExit);
        open(folder / "Gestalo-GUI.pdf");
        EXPECT_THAT(dialogs.messages, ElementsAre(noViewer()));
    }
}

TEST_F(DocumentOpenerTest, AMissingFileIsNamed)
{
    installLauncher(0);
    open(folder / "Gestalo-GUI.mp4");
    EXPECT_THAT(dialogs.messages, ElementsAre("The file " + (folder / "Gestalo-GUI.mp4").string() + " was not found."));
    EXPECT_FALSE(fs::exists(folder / "opened"));
}

} // namespace
} // namespace gestalo::ui
