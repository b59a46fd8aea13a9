#include "logserver/log_server.h"
#include "logserver/transfer_rules.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

namespace gestalo::logserver {
namespace {

namespace fs = std::filesystem;

struct NameCase {
    const char* name;
    bool accepted;
};

TEST(TransferRules, OnlyBareNamesAreAccepted)
{
    for (const NameCase& c : { NameCase { "run3.log", true }, NameCase { "..x", true }, NameCase { "../x", false },
             NameCase { "/etc/passwd", false }, NameCase { "a/b", false }, NameCase { "a\\b", false },
             NameCase { "..", false }, NameCase { ".", false }, NameCase { "", false }, NameCase { "x.partial", false },
             NameCase { "a\nb", false } })
        EXPECT_EQ(!refusedNameReason(c.name).has_value(), c.accepted) << c.name;
}

TEST(TransferRules, SizesAreDecimalDigitsOnly)
{
    EXPECT_EQ(parseAnnouncedSize("1234"), 1234u);
    EXPECT_EQ(parseAnnouncedSize("0"), 0u);
    for (const char* bad : { "", "-1", "12a", " 12", "99999999999999999999" })
        EXPECT_FALSE(parseAnnouncedSize(bad).has_value()) << bad;
}

TEST(TransferRules, MessagesThatArriveTogetherAreSplit)
{
    const auto both = parseControlChunk("FILE!a.logSIZE!12");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].kind, ControlMessage::Kind::File);
    EXPECT_EQ(both[0].value, "a.log");
    EXPECT_EQ(both[1].kind, ControlMessage::Kind::Size);
    EXPECT_EQ(both[1].value, "12");
    // A name that merely contains SIZE! stays whole.
    const auto name = parseControlChunk("FILE!SIZE!x.log");
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(name[0].value, "SIZE!x.log");
    EXPECT_EQ(parseControlChunk("HELLO")[0].kind, ControlMessage::Kind::Unknown);
}

// A server in this process, written to by raw sockets that can misbehave in
// ways the client window never does.
class LogServerTest : public ::testing::Test {
protected:
    LogServerTest()
    {
        static int argc = 1;
        static char name[] = "log_server_test";
        static char* argv[] = { name, nullptr };
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        std::string pattern = (fs::temp_directory_path() / "gestalo-logserver-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        root = pattern;
        fs::create_directory(root / "inbox");
        LogServerOptions options;
        options.address = QHostAddress::LocalHost;
        options.controlPort = 0;
        options.dataPort = 0;
        options.folder = QDir(QString::fromStdString((root / "inbox").string()));
        options.quietMs = 50;
        server = std::make_unique<LogServer>(options, [this](const std::string& line) { lines.push_back(line); });
        std::string error;
        if (!server->listen(error))
            throw std::runtime_error(error);
    }
    ~LogServerTest() override
    {
        server.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    std::unique_ptr<QTcpSocket> open(quint16 port)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket->waitForConnected(10000));
        return socket;
    }
    // Sends one control message and lets the server's quiet time end it.
    void message(QTcpSocket& control, const QByteArray& text)
    {
        control.write(text);
        control.flush();
        // The pause is the message end: it has to be longer than the quiet time.
        QTest::qWait(200);
    }
    std::string waitLine()
    {
        (void)QTest::qWaitFor([&] { return !lines.empty(); }, 20000);
        if (lines.empty())
            return {};
        std::string line = lines.front();
        lines.erase(lines.begin());
        return line;
    }

    // One upload as the client window makes it, on connections of its own;
    // returns the server's report of it.
    std::string upload(const QByteArray& name, const QByteArray& bytes)
    {
        auto control = open(server->controlPort());
        message(*control, "FILE!" + name);
        message(*control, "SIZE!" + QByteArray::number(bytes.size()));
        auto data = open(server->dataPort());
        data->write(bytes);
        data->flush();
        return waitLine();
    }
    std::string contentOf(const std::string& name) const
    {
        std::ifstream in(root / "inbox" / name, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), {} };
    }
    std::set<std::string> inbox() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(root / "inbox"))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path root;
    std::unique_ptr<LogServer> server;
    std::vector<std::string> lines;
};

TEST_F(LogServerTest, HostileNameIsRefusedAndItsBytesDropped)
{
    auto control = open(server->controlPort());
    message(*control, "FILE!../x");
    EXPECT_EQ(waitLine(), "refused \"../x\": file name has folder parts");
    message(*control, "SIZE!3");
    auto data = open(server->dataPort());
    data->write("abc");
    data->flush();
    EXPECT_EQ(waitLine(), "refused 3 bytes from 127.0.0.1: no file announced");
    EXPECT_FALSE(fs::exists(root / "x"));
    EXPECT_TRUE(fs::is_empty(root / "inbox"));
}

TEST_F(LogServerTest, ShortTransferIsKeptOnlyAsPartial)
{
    // A second short transfer of the same name keeps the first one's bytes.
    for (const auto& [bytes, kept] : { std::pair { "abcd", "run.log.partial" }, { "xy", "run.log.partial.1" } }) {
        auto control = open(server->controlPort());
        message(*control, "FILE!run.log");
        message(*control, "SIZE!10");
        auto data = open(server->dataPort());
        data->write(bytes);
        data->flush();
        data->disconnectFromHost();
        EXPECT_EQ(waitLine(),
            "incomplete \"run.log\": received " + std::to_string(std::strlen(bytes))
                + " of 10 bytes (the data connection closed early), kept as \"" + kept + "\"");
    }
    EXPECT_EQ(inbox(), (std::set<std::string> { "run.log.partial", "run.log.partial.1" }));
    EXPECT_EQ(contentOf("run.log.partial"), "abcd");
    EXPECT_EQ(contentOf("run.log.partial.1"), "xy");
}

TEST_F(LogServerTest, AnExistingNameIsNeverReplaced)
{
    // A file that was there before the server started counts too.
    std::ofstream(root / "inbox" / "run.log.1") << "older";
    EXPECT_EQ(upload("run.log", "first"), "stored run.log 5");
    EXPECT_EQ(upload("run.log", "second!"), "stored run.log.2 7 (run.log exists)");
    EXPECT_EQ(upload("run.log", "third"), "stored run.log.3 5 (run.log exists)");
    EXPECT_EQ(inbox(), (std::set<std::string> { "run.log", "run.log.1", "run.log.2", "run.log.3" }));
    EXPECT_EQ(contentOf("run.log"), "first");
    EXPECT_EQ(contentOf("run.log.1"), "older");
    EXPECT_EQ(contentOf("run.log.2"), "second!");
    EXPECT_EQ(contentOf("run.log.3"), "third");
}

TEST_F(LogServerTest, DataBeforeTheQuietTimeEndsTheSizeMessage)
{
    // A client that reuses its data connection may send the bytes sooner
    // than the server's quiet time after SIZE!.
    auto control = open(server->controlPort());
    message(*control, "FILE!fast.log");
    auto data = open(server->dataPort());
    control->write("SIZE!5");
    control->flush();
    data->write("hello");
    data->flush();
    EXPECT_EQ(waitLine(), "stored fast.log 5");
    std::ifstream stored(root / "inbox" / "fast.log", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), "hello");
}

TEST_F(LogServerTest, EndlessControlMessageIsDropped)
{
    auto control = open(server->controlPort());
    message(*control, QByteArray("FILE!") + QByteArray(4000, 'a'));
    EXPECT_EQ(waitLine(), "refused control message from 127.0.0.1: longer than 1024 bytes");
    message(*control, "FILE!after.log");
    message(*control, "SIZE!0");
    EXPECT_EQ(waitLine(), "stored after.log 0");
}

TEST_F(LogServerTest, DataConnectionWithoutControlIsRefused)
{
    auto data = open(server->dataPort());
    EXPECT_EQ(waitLine(), "refused data connection from 127.0.0.1: no control connection");
}

} // namespace
} // namespace gestalo::logserver
