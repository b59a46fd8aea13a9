// gestalo-logserver: receives the files that the program's "Connect to
// Server" window sends, and stores them in one folder.

#include "logserver/log_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

void printLine(const std::string& line)
{
    // Writes the line and flushes at once, so each report appears immediately even when stdout
    // goes to a pipe or file.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool parsePort(const QString& text, quint16& port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    // 0 is accepted and asks the system for any free port; text that is not an unsigned number or
    // exceeds 65535 is refused.
    if (!ok || value > 65535)
        return false;
    port = static_cast<quint16>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("gestalo-logserver");

    QCommandLineParser parser;
    parser.setApplicationDescription("Stores the files sent by Gestalo-GUI's \"Connect to Server\" window in FOLDER.");
    parser.addHelpOption();
    const QCommandLineOption controlPort(
        "control-port", "Port of the text messages (default 200; 0: any free).", "N", "200");
    const QCommandLineOption dataPort("data-port", "Port of the file bytes (default 5999; 0: any free).", "N", "5999");
    const QCommandLineOption listenAddress("listen", "Address to listen on (default: all).", "ADDRESS");
    const QCommandLineOption quiet("quiet-ms",
        "Silence that ends a message on the control port (default 1000; the client pauses 2000).", "MS", "1000");
    parser.addOptions({ controlPort, dataPort, listenAddress, quiet });
    parser.addPositionalArgument("FOLDER", "Folder the received files are stored in.");
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        std::fputs("gestalo-logserver: give exactly one FOLDER (see --help)\n", stderr);
        // Usage errors exit with 2, problems setting up the folder or the ports with 1.
        return 2;
    }
    gestalo::logserver::LogServerOptions options;
    bool quietOk = false;
    // toInt reports through quietOk; zero and negative values are refused below, as the timer
    // needs a positive pause.
    options.quietMs = parser.value(quiet).toInt(&quietOk);
    if (!parsePort(parser.value(controlPort), options.controlPort)
        || !parsePort(parser.value(dataPort), options.dataPort) || !quietOk || options.quietMs < 1) {
        std::fputs("gestalo-logserver: ports are numbers from 0 to 65535, --quiet-ms a positive number\n", stderr);
        return 2;
    }
    // Without --listen the address stays at the options' default of all addresses.
    if (parser.isSet(listenAddress) && !options.address.setAddress(parser.value(listenAddress))) {
        std::fputs("gestalo-logserver: not an address to listen on\n", stderr);
        return 2;
    }
    const QString folder = positional.first();
    // mkpath creates the folder with any missing parents and succeeds when it already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "gestalo-logserver: cannot create folder %s\n", qPrintable(folder));
        return 1;
    }
    // canonicalPath resolves links and relative parts, so every stored file is joined to the
    // folder's real absolute path.
    options.folder = QDir(QDir(folder).canonicalPath());

    gestalo::logserver::LogServer server(options, printLine);
    std::string error;
    if (!server.listen(error)) {
        std::fprintf(stderr, "gestalo-logserver: %s\n", error.c_str());
        return 1;
    }
    // Printed after listen, so ports asked as 0 show the numbers actually bound.
    printLine("listening on control port " + std::to_string(server.controlPort()) + ", data port "
        + std::to_string(server.dataPort()) + ", storing into " + options.folder.path().toStdString());
    // The event loop runs until the process is stopped; the server on the stack lives that long.
    return app.exec();
}
