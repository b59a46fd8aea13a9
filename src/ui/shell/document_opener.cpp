#include "ui/shell/document_opener.h"

#include "platform/user_dialogs.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace gestalo::ui {

namespace {

// xdg-open's exit codes for "no program to open it with" and "opening failed".
constexpr int kNoToolExitCode = 3;
constexpr int kFailedExitCode = 4;

void tellNoViewer(platform::UserDialogs& dialogs, const QString& path)
{
    const QFileInfo file(path);
    dialogs.showMessage(
        ("No viewer was found for " + file.fileName() + ". The file is at " + file.absoluteFilePath() + ".")
            .toLocal8Bit()
            .toStdString());
}

} // namespace

QProcess* openDocument(const QString& path, platform::UserDialogs& dialogs)
{
    if (!QFileInfo::exists(path)) {
        dialogs.showMessage(("The file " + path + " was not found.").toLocal8Bit().toStdString());
        return nullptr;
    }
    const QString launcher = QStandardPaths::findExecutable("xdg-open");
    if (launcher.isEmpty()) {
        tellNoViewer(dialogs, path);
        return nullptr;
    }
    // No parent: a viewer still open when the program ends must not be killed with it.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, path, &dialogs](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            tellNoViewer(dialogs, path);
            process->deleteLater();
        });
    QObject::connect(process, &QProcess::finished, process, [process, path, &dialogs](int exitCode) {
        if (exitCode == kNoToolExitCode || exitCode == kFailedExitCode)
            tellNoViewer(dialogs, path);
        process->deleteLater();
    });
    process->start(launcher, { path });
    return process;
}

} // namespace gestalo::ui
