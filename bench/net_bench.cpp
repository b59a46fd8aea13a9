// Sending a file from the "Connect to Server" window to gestalo-logserver
// over loopback, with the pauses between the control messages set to zero so
// that only the transfer is timed.
//   send_100mb_loopback_mb_s

#include "platform/fake/fake_platform.h"
#include "ui/shell/client_connect_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr std::size_t kBytes = 100u * 1024 * 1024;

    std::string pattern = (fs::temp_directory_path() / "gestalo-netbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    const fs::path root = pattern;
    fs::create_directory(root / "inbox");
    {
        std::ofstream out(root / "big.bin", std::ios::binary);
        std::string block(1 << 20, '\0');
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 31);
        for (std::size_t i = 0; i < kBytes / block.size(); ++i)
            out << block;
    }

    QProcess server;
    server.setProgram(GESTALO_LOGSERVER);
    server.setArguments({ "--listen", "127.0.0.1", "--control-port", "0", "--data-port", "0", "--quiet-ms", "1",
        QString::fromStdString((root / "inbox").string()) });
    server.start();
    if (!server.waitForReadyRead(20000)) {
        std::fprintf(stderr, "gestalo-logserver did not start\n");
        return 1;
    }
    const auto match
        = QRegularExpression("control port (\\d+), data port (\\d+)").match(QString::fromLocal8Bit(server.readLine()));
    gestalo::platform::fake::FakeUserDialogs dialogs;
    gestalo::ui::ClientConnectWindow window(dialogs);
    window.setPorts(match.captured(1).toUShort(), match.captured(2).toUShort());
    window.setMessagePauseMs(0);
    window.connectToServer();
    window.chooseFile(QString::fromStdString((root / "big.bin").string()));

    QEventLoop loop;
    QElapsedTimer timer;
    double seconds = 0;
    QObject::connect(&server, &QProcess::readyReadStandardOutput, [&] {
        while (server.canReadLine())
            if (server.readLine().startsWith("stored big.bin")) {
                seconds = timer.nsecsElapsed() / 1e9;
                loop.quit();
            }
    });
    QObject::connect(&window, &gestalo::ui::ClientConnectWindow::sendFinished, [&](bool sent) {
        if (!sent)
            loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    timer.start();
    window.sendFile();
    loop.exec();
    server.kill();
    server.waitForFinished();
    std::error_code ec;
    fs::remove_all(root, ec);
    if (seconds <= 0) {
        std::fprintf(stderr, "the transfer did not complete%s%s\n", dialogs.messages.empty() ? "" : ": ",
            dialogs.messages.empty() ? "" : dialogs.messages.back().c_str());
        return 1;
    }
    std::printf("send_100mb_loopback_mb_s: %.0f\n", kBytes / (1024.0 * 1024.0) / seconds);
    return 0;
}
