// Saving and opening projects from the main window.

#include "ui/shell/main_window.h"

#include "core/capture/report_log.h"
#include "core/shell/error.h"
#include "core/shell/log_file.h"
#include "core/shell/program_state.h"
#include "core/storage/journal_recovery.h"
#include "core/storage/project_paths.h"
#include "core/storage/project_reader.h"
#include "core/storage/project_writer.h"
#include "platform/user_dialogs.h"
#include "ui/capture/recovery_offer.h"
#include "ui/editor/activity_pane.h"
#include "ui/editor/capture_window.h"
#include "ui/shell/app_context.h"
#include "ui/storage/background_job.h"
#include "ui/storage/file_dialog.h"
#include "ui/storage/path_text.h"
#include "ui/storage/preview_fallback.h"
#include "ui/storage/progress_dialogs.h"
#include "ui/system/local_settings_window.h"
#include "ui/visual/big_chart_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace gestalo::ui {

namespace {

std::filesystem::path besideExecutable(const char* name)
{
    return std::filesystem::path(pathBytes(QCoreApplication::applicationDirPath())) / name;
}

QString latin(const std::string& text) { return QString::fromLatin1(text.c_str()); }

} // namespace

void MainWindow::createProjectWindows()
{
    m_savingDialog = new SavingProgressDialog(this);
    m_openingDialog = new OpeningProgressDialog(this);
    m_bigChart = new BigChartWindow(this);
    connect(m_bigChart, &BigChartWindow::eventClicked, this, [this](qint64 eventNumber) {
        if (!m_bigChartOf || !m_bigChartOf->activityPane().selectEvent(eventNumber))
            return;
        // The event is shown where it can be seen.
        m_bigChartOf->showEditPage();
    });
}

void MainWindow::showBigChart(CaptureWindow& window)
{
    if (m_bigChartOf && m_bigChartOf != &window)
        disconnect(m_bigChartOf, nullptr, m_bigChart, nullptr);
    if (m_bigChartOf != &window)
        // The chart of a closed capture is not left on the screen.
        connect(&window, &QObject::destroyed, m_bigChart, &QWidget::hide);
    m_bigChartOf = &window;
    m_bigChart->showActivity(window.activityPane().activity());
}

void MainWindow::Save1Click() { SaveClick(); }

void MainWindow::TimerSaveTimer() { SaveClick(); }

bool MainWindow::SaveClick()
{
    if (!CheckOpenFile()) {
        m_context.dialogs.showMessage("No capture files open!");
        return false;
    }
    // The sentence shows in the file-type box as a hint.
    const QString chosen = chooseFile(this,
        { "Save as...", "SaveDialog1", QFileDialog::AcceptSave, "Please type project name as a new folder",
            m_context.state.OpenFileDirectory });
    if (chosen.isEmpty())
        return false;
    return SaveAll(chosen);
}

void MainWindow::Save2Click()
{
    if (!CheckOpenFile()) {
        m_context.dialogs.showMessage("No project to save!");
        return;
    }
    try {
        const core::ProjectPaths paths = core::ProjectPaths::fromState(m_context.state);
        SaveAll(pathText(paths.folder / paths.name));
    } catch (const core::Error& error) {
        m_context.dialogs.showMessage(error.what());
    }
}

bool MainWindow::SaveAll(const QString& chosenPath)
{
    CaptureWindow* window = activeCaptureWindow();
    if (!window)
        return false;
    core::Capture& capture = window->capture();
    m_savingDialog->setPercent(0);
    m_savingDialog->show();
    window->showEditPage();

    std::string message;
    bool saved = false;
    try {
        const core::ProjectPaths paths = core::ProjectPaths::forChosenPath(pathBytes(chosenPath));
        const core::ProjectContent content
            = core::collectProjectContent(capture, m_context.bitmapList, m_context.reportLog.lines());
        const std::filesystem::path profile = besideExecutable("SystemProfile.ini");
        core::SaveOutcome outcome = runInBackground<core::SaveOutcome>(
            [&](const JobProgress& progress) { return core::writeProject(content, paths, profile, progress); },
            [this](int done, int total) { m_savingDialog->setProgress(done, total); });
        core::finishSave(outcome, capture, m_context.bitmapList, m_context.state);
        saved = true;
        m_recoveryOffer->captureSaved(capture);
        window->setSaved(true);
        window->UpDateTreeViewIcons();
        if (!outcome.reloaded)
            window->setWindowTitle(pathText(outcome.xmlFile));
        message = outcome.message;
        if (!outcome.reloadError.empty())
            message += "\n" + outcome.reloadError;
        if (const std::string chartError = window->UpDateChart(); !chartError.empty())
            message += "\n" + chartError;
    } catch (const core::Error& error) {
        message = error.what();
    }

    MySystemCheck();
    setStatusPanelText(latin(capture.LabelName));
    window->showEditPage();
    m_savingDialog->hide();
    QCoreApplication::processEvents();
    m_context.dialogs.showMessage(message);
    return saved;
}

void MainWindow::Open1Click()
{
    if (CheckOpenFile()) {
        m_context.dialogs.showMessage("Please close the running capture project first.");
        return;
    }
    const QString chosen
        = chooseFile(this, { "Open...", "OpenDialog1", QFileDialog::AcceptOpen, "XML files (*.xml *.XML)", {} });
    if (!chosen.isEmpty() && !openProject(chosen))
        return; // stopped with a message
    // Also after a cancelled dialog: the open project's resolution is checked again.
    if (m_localSettings)
        m_localSettings->checkProjectResolution();
}

bool MainWindow::openProject(const QString& xmlPath, ProjectOpening opening)
{
    const bool interactive = opening == ProjectOpening::Interactive;
    if (interactive && CheckOpenFile()) {
        m_context.dialogs.showMessage("Please close the running capture project first.");
        return false;
    }
    const std::filesystem::path xml = pathBytes(xmlPath);
    try {
        if (core::CheckXML(xml) != 1) {
            report(std::string(core::kAuthenticationFailedMessage));
            return false;
        }
    } catch (const core::Error& error) {
        report(error.what());
        return false;
    }

    // One capture at a time: the snapshot list is the program's, so the
    // open one goes first (asking about an unsaved recording).
    if (!interactive && !closeCaptureWindows())
        return false;

    auto* window = new CaptureWindow(m_context);
    window->setSaved(true);
    ++m_context.state.Thumbs;
    const QString name = "Caption" + QString::number(m_context.state.Thumbs);
    window->setObjectName(name);
    window->setWindowTitle("Caption: " + name);
    QMdiSubWindow* sub = addCaptureWindow(window);
    if (interactive) {
        m_openingDialog->setPercent(10);
        m_openingDialog->show();
    }

    std::vector<std::string> messages;
    std::string previewProblem;
    bool opened = false;
    try {
        core::ProjectData data = runInBackground<core::ProjectData>(
            [&](const JobProgress& progress) {
                core::ProjectData read = core::readProject(xml, core::SnapshotLoad::FromFiles, progress);
                decodePreviewWithQt(read);
                return read;
            },
            [this, interactive](int done, int total) {
                if (interactive)
                    m_openingDialog->setProgress(done, total);
            });
        core::LoadOutcome outcome = core::applyProject(
            std::move(data), window->capture(), m_context.bitmapList, m_context.state, m_context.reportLog);
        previewProblem = std::move(outcome.previewProblem);
        window->UpDateTreeViewIcons();
        messages = outcome.messages;
        if (!outcome.unreadable.empty())
            messages.push_back(std::to_string(outcome.unreadable.size())
                + " snapshot image(s) could not be read and are shown empty, first: "
                + outcome.unreadable.front().imageName + " (" + outcome.unreadable.front().reason + ")");
        opened = true;
    } catch (const core::Error& error) {
        messages.push_back(error.what());
    }
    m_openingDialog->hide();

    if (!opened) {
        // Nothing half-loaded stays open.
        sub->close();
        MySystemCheck();
    } else {
        MySystemCheck();
        std::string status = window->capture().LabelName;
        if (!previewProblem.empty())
            status += " (opened without a preview: " + previewProblem + ")";
        setStatusPanelText(latin(status));
        window->showEditPage();
        window->setWindowTitle(pathText(m_context.state.OpenFileName));
        if (const std::string chartError = window->UpDateChart(); !chartError.empty())
            messages.push_back(chartError);
    }
    for (const std::string& message : messages)
        report(message);
    return opened;
}

void MainWindow::recoverInterrupted()
{
    if (CheckOpenFile())
        return; // one capture at a time; the journals wait for the next start
    std::optional<core::RecoveredRecording> recording = m_recoveryOffer->askAboutInterrupted();
    if (!recording)
        return;
    const std::filesystem::path folder = recording->folder;
    core::forgetOpenProject(m_context.state);
    auto* window = new CaptureWindow(m_context);
    addCaptureWindow(window);
    core::applyRecovered(std::move(*recording), window->capture(), m_context.bitmapList, m_context.reportLog);
    m_recoveryOffer->adopt(window->capture(), folder);
    window->UpDateTreeViewIcons();
    window->UpDateChart();
    window->showEditPage();
    MySystemCheck();
    setStatusPanelText(latin(window->capture().LabelName));
    // As after a stop: the save dialog follows a second later.
    QTimer::singleShot(1000, this, &MainWindow::TimerSaveTimer);
}

} // namespace gestalo::ui
