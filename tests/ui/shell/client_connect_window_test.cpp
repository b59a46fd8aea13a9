#include "ui/shell/client_connect_window.h"

#include "platform/fake/fake_platform.h"
#include "ui/ui_test_app.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace gestalo::ui {
namespace {

namespace fs = std::filesystem;

fs::path makeTempFolder(const char* stem)
{
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::string bytesOf(std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) % 256); // includes NUL and high bytes
    return bytes;
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// The real gestalo-logserver, run as a child process on the ports given (0:
// let the system choose free ones).
class LogServerProcess {
public:
    LogServerProcess(const fs::path& folder, QStringList extraArgs)
    {
        m_process.setProgram(GESTALO_LOGSERVER);
        m_process.setArguments(extraArgs << QString::fromStdString(folder.string()));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines << QString::fromLocal8Bit(m_process.readLine()).trimmed();
        });
        m_process.start();
        const QRegularExpression listening("^listening on control port (\\d+), data port (\\d+)");
        (void)QTest::qWaitFor([&] { return !m_lines.isEmpty() || m_process.state() == QProcess::NotRunning; }, 20000);
        const auto match = m_lines.isEmpty() ? QRegularExpressionMatch() : listening.match(m_lines.first());
        if (!match.hasMatch())
            throw std::runtime_error("gestalo-logserver did not start");
        controlPort = static_cast<quint16>(match.captured(1).toUInt());
        dataPort = static_cast<quint16>(match.captured(2).toUInt());
        m_lines.removeFirst();
    }
    ~LogServerProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Waits for the next report line of the server.
    QString nextLine()
    {
        (void)QTest::qWaitFor([&] { return !m_lines.isEmpty(); }, 20000);
        return m_lines.isEmpty() ? QString() : m_lines.takeFirst();
    }
    const QStringList& pendingLines() const { return m_lines; }

    quint16 controlPort = 0;
    quint16 dataPort = 0;

private:
    QProcess m_process;
    QStringList m_lines;
};

class ClientConnectWindowTest : public ::testing::Test {
protected:
    ClientConnectWindowTest()
    {
        outbox = makeTempFolder("gestalo-outbox");
        inbox = makeTempFolder("gestalo-inbox");
    }
    ~ClientConnectWindowTest() override
    {
        std::error_code ec;
        fs::remove_all(outbox, ec);
        fs::remove_all(inbox, ec);
    }

    void useServer(LogServerProcess& server)
    {
        window.setPorts(server.controlPort, server.dataPort);
        window.setMessagePauseMs(300);
    }

    // Sends the file as the operator would and waits until the send ends.
    bool send(const fs::path& path)
    {
        window.chooseFile(QString::fromStdString(path.string()));
        QSignalSpy finished(&window, &ClientConnectWindow::sendFinished);
        window.sendFile();
        if (!window.isSending())
            return false;
        if (!finished.wait(30000))
            return false;
        return finished.first().first().toBool();
    }

    QApplication& app = gestalo::test::testApplication(); // before any widget
    fs::path outbox;
    fs::path inbox;
    platform::fake::FakeUserDialogs dialogs;
    ClientConnectWindow window { dialogs };
};

TEST_F(ClientConnectWindowTest, FilesArriveIntactOverReusedConnections)
{
    LogServerProcess server(
        inbox, { "--listen", "127.0.0.1", "--control-port", "0", "--data-port", "0", "--quiet-ms", "100" });
    useServer(server);
    EXPECT_EQ(window.addressEdit()->text(), "127.0.0.1");
    window.connectToServer();
    struct Case {
        const char* name;
        std::size_t size;
    };
    // Later sends go over the data connection the first one opened. The
    // last file is larger than one read chunk and the send queue together.
    const Case cases[] = { { "run3.log", 1234 }, { "empty.log", 0 }, { "big.log", (9u << 20) + 7 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = bytesOf(c.size);
        writeFile(outbox / c.name, content);
        window.chooseFile(QString::fromStdString((outbox / c.name).string()));
        EXPECT_EQ(window.fileSizeEdit()->text(), QString::number(c.size));
        ASSERT_TRUE(send(outbox / c.name)) << (dialogs.messages.empty() ? "" : dialogs.messages.back());
        EXPECT_EQ(window.fileToPostEdit()->text(), c.name);
        EXPECT_EQ(server.nextLine(), QString("stored %1 %2").arg(c.name).arg(c.size));
        ASSERT_EQ(fs::file_size(inbox / c.name), c.size);
        EXPECT_TRUE(readFile(inbox / c.name) == content) << "the bytes differ";
    }

    EXPECT_EQ(window.simulationLines()->toPlainText(), "File Sent\nFile Sent\nFile Sent");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(server.pendingLines().isEmpty());
}

TEST_F(ClientConnectWindowTest, SendingNeedsAConnection)
{
    writeFile(outbox / "run3.log", "abc");
    window.addressEdit()->clear();
    window.connectToServer(); // a blank address does not connect
    window.chooseFile(QString::fromStdString((outbox / "run3.log").string()));
    window.sendFile();
    EXPECT_FALSE(window.isSending());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "Error: You are not connected");
    // Nothing was started, so the field still holds the whole path.
    EXPECT_EQ(window.fileToPostEdit()->text().toStdString(), (outbox / "run3.log").string());
}

TEST_F(ClientConnectWindowTest, RefusedConnectionIsShown)
{
    QTcpServer probe; // a port that is surely free once released
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    window.setPorts(port, port);
    window.connectToServer();
    (void)QTest::qWaitFor([&] { return !dialogs.messages.empty(); }, 20000);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "Connection refused");
    window.sendFile();
    EXPECT_EQ(dialogs.messages.back(), "Error: You are not connected");
}

TEST_F(ClientConnectWindowTest, MissingFileStopsAfterItsName)
{
    LogServerProcess server(
        inbox, { "--listen", "127.0.0.1", "--control-port", "0", "--data-port", "0", "--quiet-ms", "100" });
    useServer(server);
    window.connectToServer();
    EXPECT_FALSE(send(outbox / "gone.log"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(dialogs.messages[0]).startsWith("Cannot open file")) << dialogs.messages[0];
    EXPECT_TRUE(window.simulationLines()->toPlainText().isEmpty());
    EXPECT_TRUE(window.sendButton()->isEnabled());
    EXPECT_TRUE(fs::is_empty(inbox));
}

bool portFree(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, port);
}

// The ports the window uses unless told otherwise, with the real pauses.
TEST_F(ClientConnectWindowTest, DefaultPortsAsRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "ports below 1024 need root";
    if (!portFree(ClientConnectWindow::kControlPort) || !portFree(ClientConnectWindow::kDataPort))
        GTEST_SKIP() << "ports 200 and 5999 are taken here";
    LogServerProcess server(inbox, { "--listen", "127.0.0.1" });
    ASSERT_EQ(server.controlPort, ClientConnectWindow::kControlPort);
    ASSERT_EQ(server.dataPort, ClientConnectWindow::kDataPort);
    const std::string content = bytesOf(1234);
    writeFile(outbox / "pilot.log", content);
    window.connectToServer();
    ASSERT_TRUE(send(outbox / "pilot.log"));
    EXPECT_EQ(server.nextLine(), "stored pilot.log 1234");
    EXPECT_EQ(readFile(inbox / "pilot.log"), content);
}

} // namespace
} // namespace gestalo::ui
