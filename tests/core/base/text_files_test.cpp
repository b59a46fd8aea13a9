#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/storage/storage_test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gestalo;
using testing_support::fileText;
using testing_support::TempFolder;

namespace {

struct LinesCase {
    std::string text;
    std::vector<std::string> lines;
};

TEST(TextLines, SplitAcceptsLfAndCrLf)
{
    const std::vector<LinesCase> cases {
        { "", {} },
        { "a", { "a" } },
        { "a\r\nb\r\n", { "a", "b" } },
        { "a\nb\n", { "a", "b" } },
        { "a\r\nb\nc", { "a", "b", "c" } },
        { "\r\n\r\n", { "", "" } },
        { "a\rb\r\n", { "a\rb" } }, // a lone CR is no line end
        { "a\r\r\n", { "a\r" } },
    };
    for (const LinesCase& c : cases)
        EXPECT_EQ(core::splitLines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(TextLines, JoinEndsEveryLineWithCrLf)
{
    EXPECT_EQ(core::joinLines({}), "");
    EXPECT_EQ(core::joinLines({ "a", "", "b" }), "a\r\n\r\nb\r\n");
}

class AtomicFileTest : public testing::Test {
protected:
    TempFolder folder;
    std::filesystem::path file = folder.path() / "doc.xml";

    std::vector<std::string> folderNames() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporary)
{
    core::writeFileAtomically(file, "old");
    core::writeFileAtomically(file, "new text");
    EXPECT_EQ(fileText(file), "new text");
    EXPECT_EQ(folderNames(), std::vector<std::string> { "doc.xml" });
}

TEST_F(AtomicFileTest, UncommittedSetChangesNothing)
{
    core::writeFileAtomically(file, "old");
    {
        core::AtomicFileSet set(core::FileSync::None);
        set.stage(file, "new");
        set.stage(folder.path() / "other", "x");
    }
    EXPECT_EQ(fileText(file), "old");
    EXPECT_EQ(folderNames(), std::vector<std::string> { "doc.xml" });
}

TEST_F(AtomicFileTest, FolderInTheWayFailsBeforeAnyFileIsReplaced)
{
    core::writeFileAtomically(file, "old");
    std::filesystem::create_directory(folder.path() / "later");
    core::AtomicFileSet set(core::FileSync::None);
    set.stage(file, "new");
    set.stage(folder.path() / "later", "x");
    EXPECT_THROW(set.commit(), core::Error);
    EXPECT_EQ(fileText(file), "old");
    EXPECT_EQ(folderNames(), (std::vector<std::string> { "doc.xml", "later" }));
}

TEST_F(AtomicFileTest, WriteCutShortKeepsThePreviousFile)
{
    // A file-size limit stops writes for every user, root too, like a full disk.
    core::writeFileAtomically(file, "previous");
    struct rlimit old { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        core::writeFileAtomically(file, std::string(100000, 'x'));
    } catch (const core::Error& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message.rfind("Cannot create file \"" + file.string() + "\".", 0), 0u) << message;
    EXPECT_EQ(fileText(file), "previous");
    EXPECT_EQ(folderNames(), std::vector<std::string> { "doc.xml" });
}

TEST_F(AtomicFileTest, ReadOnlyFolderKeepsThePreviousFile)
{
    core::writeFileAtomically(file, "previous");
    testing_support::ReadOnlyFolder readOnly(folder.path());
    std::string message;
    try {
        core::writeFileAtomically(file, "new");
    } catch (const core::Error& e) {
        message = e.what();
    }
    EXPECT_EQ(message.rfind("Cannot create file \"", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with(readOnly.reason() + ".")) << message;
    EXPECT_EQ(fileText(file), "previous");
    EXPECT_EQ(folderNames(), std::vector<std::string> { "doc.xml" });
}

TEST_F(AtomicFileTest, ReadingRefusesWhatIsNotAFileOrTooLarge)
{
    core::writeFileAtomically(file, "12345");
    EXPECT_THROW(core::readFileBytes(folder.path() / "missing", 100), core::Error);
    EXPECT_THROW(core::readFileBytes(folder.path(), 100), core::Error);
    EXPECT_THROW(core::readFileBytes(file, 4), core::Error);
    ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
    EXPECT_THROW(core::readFileBytes(folder.path() / "pipe", 100), core::Error); // no hang
    EXPECT_EQ(core::readFileBytes(file, 5).size(), 5u);
}

} // namespace
