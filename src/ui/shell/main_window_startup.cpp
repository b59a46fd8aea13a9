// What the main window does with its command-line arguments, and the
// capture-menu commands that read or prune a saved project.

#include "ui/shell/main_window.h"

#include "core/base/error.h"
#include "core/base/program_state.h"
#include "core/capture/capture_start.h"
#include "core/editor/task_model_reader.h"
#include "core/shell/command_line.h"
#include "core/shell/program_settings.h"
#include "platform/screen_grabber.h"
#include "platform/user_dialogs.h"
#include "ui/capture/capture_area_form.h"
#include "ui/common/app_context.h"
#include "ui/editor/capture_window.h"
#include "ui/editor/task_model_pane.h"
#include "ui/shell/log_viewer.h"
#include "ui/shell/settings_window.h"
#include "ui/storage/finalize_command.h"
#include "ui/system/local_settings_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace gestalo::ui {

void MainWindow::armStartupTimer()
{
    m_timerParam = new QTimer(this);
    m_timerParam->setObjectName("TimerParam");
    m_timerParam->setSingleShot(true);
    m_timerParam->setInterval(1000);
    connect(m_timerParam, &QTimer::timeout, this, &MainWindow::TimerParamTimer);
    m_timerParam->start();
    m_logViewer = new LogViewer(m_context, this);

    m_settingsWindow = new SettingsWindow(
        m_context, core::defaultSettingsPath(QCoreApplication::applicationDirPath().toStdString()), this);
    auto* loadSettings = new QTimer(this);
    loadSettings->setObjectName("TimerLoadDefaultSettings");
    loadSettings->setSingleShot(true);
    loadSettings->setInterval(2500);
    connect(loadSettings, &QTimer::timeout, this, &MainWindow::TimerLoadDefaultSettingsTimer);
    loadSettings->start();
}

void MainWindow::TimerLoadDefaultSettingsTimer() { m_settingsWindow->LoadDefaultSettings(); }

void MainWindow::Settings2Click()
{
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void MainWindow::setLocalSettingsWindow(LocalSettingsWindow* window)
{
    m_localSettings = window;
    action("Captionsettings1")->setEnabled(window != nullptr);
}

void MainWindow::Captionsettings1Click()
{
    if (!m_localSettings)
        return;
    m_localSettings->show();
    m_localSettings->raise();
    m_localSettings->activateWindow();
}

void MainWindow::setStartupArguments(std::vector<std::string> arguments) { m_startupArguments = std::move(arguments); }

void MainWindow::TimerParamTimer()
{
    m_timerParam->stop();
    std::vector<std::string> arguments = m_startupArguments;
    if (arguments.empty()) {
        // File-name bytes as the system gave them.
        for (const QString& argument : QCoreApplication::arguments().mid(1))
            arguments.push_back(QFile::encodeName(argument).toStdString());
    }
    const platform::Size screen = m_context.grabber.screenSize();
    const core::StartupCommand command = core::parseCommandLine(arguments, screen);
    m_echoToStandardError = true;
    switch (command.action) {
    case core::StartupAction::None:
        // A program that starts us with a command must not meet a question.
        if (arguments.empty())
            recoverInterrupted();
        // Not a command: nothing to show, but the caller learns why nothing happened.
        if (!command.message.empty())
            std::fprintf(stderr, "%s\n", command.message.c_str());
        break;
    case core::StartupAction::Message:
        report(command.message);
        break;
    case core::StartupAction::Open:
        OpenParam(QFile::decodeName(command.projectFile.c_str()));
        break;
    case core::StartupAction::Edit:
        EditParam(QFile::decodeName(command.projectFile.c_str()), command.taskModelFile);
        break;
    case core::StartupAction::Capture:
        CaptureParam(command.X, command.Y, command.W, command.H);
        break;
    }
    m_echoToStandardError = false;
}

void MainWindow::report(const std::string& text)
{
    if (m_echoToStandardError)
        std::fprintf(stderr, "gestalo-gui: %s\n", text.c_str());
    m_context.dialogs.showMessage(text);
}

CaptureWindow* MainWindow::OpenParam(const QString& projectFile)
{
    if (!openProject(projectFile, ProjectOpening::CommandLine))
        return nullptr;
    CaptureWindow* window = activeCaptureWindow();
    if (QMdiSubWindow* sub = m_mdiArea->currentSubWindow())
        sub->showMaximized();
    return window;
}

void MainWindow::EditParam(const QString& projectFile, const std::string& taskModelFile)
{
    CaptureWindow* window = OpenParam(projectFile);
    if (!window)
        return;
    // The file stays where it is: only the Editor's command copies it into the project folder.
    const TaskModelPane::Loading loading
        = window->taskModelPane().loadTaskModelFile(taskModelFile, TaskModelPane::ProjectCopy::None);
    if (!loading.problem.empty())
        report(loading.problem);
}

void MainWindow::CaptureParam(int x, int y, int width, int height)
{
    if (CheckOpenFile()) {
        // No recording over an open capture; New would refuse the same way.
        report("Please close open capture first.");
        return;
    }
    New1Click();
    m_captureAreaForm->setAreaRect(QRect(x, y, width, height));
    m_captureAreaForm->recordClicked();
    // The pointer may move over the whole screen during a recording started this way.
    const platform::Size screen = m_context.grabber.screenSize();
    core::LockMouse(m_context.confiner, 0, 0, screen.width, screen.height);
}

void MainWindow::Logfileviewer1Click()
{
    CaptureWindow* window = activeCaptureWindow();
    m_logViewer->openViewer(window ? &window->session() : nullptr);
}

void MainWindow::Finalize1Click() { finalizeActiveProject(activeCaptureWindow(), m_context, *m_warningDialog); }

} // namespace gestalo::ui
