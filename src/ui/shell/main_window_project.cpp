// Saving and opening projects from the main window.

#include "ui/shell/main_window.h"

#include "core/base/error.h"
#include "core/base/program_state.h"
#include "core/capture/report_log.h"
#include "core/session/capture_session.h"
#include "core/session/session_save.h"
#include "core/shell/log_file.h"
#include "core/storage/journal_recovery.h"
#include "core/storage/project_paths.h"
#include "core/storage/project_reader.h"
#include "core/storage/project_writer.h"
#include "platform/user_dialogs.h"
#include "ui/capture/recovery_offer.h"
#include "ui/common/app_context.h"
#include "ui/common/background_job.h"
#include "ui/common/file_dialog.h"
#include "ui/common/path_text.h"
#include "ui/editor/activity_pane.h"
#include "ui/editor/capture_window.h"
#include "ui/storage/preview_fallback.h"
#include "ui/storage/progress_dialogs.h"
#include "ui/system/local_settings_window.h"
#include "ui/visual/big_chart_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>

namespace gestalo::ui {

namespace {

// Saves capture windows as project folders and opens project XML files into new capture windows,
// with progress dialogs while runInBackground does the work. Save1Click, SaveClick and
// TimerSaveTimer go through saveAs, which asks for a folder, to SaveAll, which checks the
// destination, and then to saveInto. Save2Click goes through save, which skips the dialog when the
// window already has a project. openProject checks the XML, makes a numbered capture window, then
// reads and applies the project, and closes the window again on failure. recoverInterrupted
// rebuilds an interrupted recording in a new window, and the big chart follows one capture window
// at a time.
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
    // A click selects the event in the window last passed to showBigChart and switches that window
    // to its Edit page. With no such window, or an event it cannot select, the click does nothing.
    connect(m_bigChart, &BigChartWindow::eventClicked, this, [this](qint64 eventNumber) {
        if (!m_bigChartOf || !m_bigChartOf->activityPane().selectEvent(eventNumber))
            return;
        // The event is shown where it can be seen.
        m_bigChartOf->showEditPage();
    });
}

void MainWindow::showBigChart(CaptureWindow& window)
{
    // Dropping the old window's connections means its later destruction no longer hides a chart
    // that now shows another capture.
    if (m_bigChartOf && m_bigChartOf != &window)
        disconnect(m_bigChartOf, nullptr, m_bigChart, nullptr);
    // The connection is made only when the window changes, so repeated calls for the same window
    // do not stack connections.
    if (m_bigChartOf != &window)
        // The chart of a closed capture is not left on the screen.
        connect(&window, &QObject::destroyed, m_bigChart, &QWidget::hide);
    m_bigChartOf = &window;
    m_bigChart->showActivity(window.activityPane().activity());
}

void MainWindow::Save1Click()
{
    if (CaptureWindow* window = activeCaptureWindow())
        saveAs(*window);
    else
        m_context.dialogs.showMessage("No capture files open!");
}

void MainWindow::TimerSaveTimer()
{
    // With no capture window this does nothing, unlike Save1Click, which shows a message.
    if (CaptureWindow* window = activeCaptureWindow())
        saveAs(*window);
}

bool MainWindow::SaveClick()
{
    CaptureWindow* window = activeCaptureWindow();
    if (!window) {
        m_context.dialogs.showMessage("No capture files open!");
        return false;
    }
    return saveAs(*window);
}

void MainWindow::Save2Click()
{
    if (CaptureWindow* window = activeCaptureWindow())
        save(*window);
    else
        m_context.dialogs.showMessage("No project to save!");
}

bool MainWindow::save(CaptureWindow& window)
{
    // A capture never saved has no folder yet: asked for as Save as does.
    if (!window.hasProject())
        return saveAs(window);
    const core::ProjectPaths paths = core::ProjectPaths::of(window.session().project());
    return saveInto(window, paths);
}

bool MainWindow::saveAs(CaptureWindow& window)
{
    // The sentence shows in the file-type box as a hint.
    const QString chosen = chooseFile(this,
        { "Save as...", "SaveDialog1", QFileDialog::AcceptSave, "Please type project name as a new folder",
            window.session().project().OpenFileDirectory, FileDialogRequest::Folders::Choosable });
    // An empty result means the dialog was cancelled, and nothing is saved.
    if (chosen.isEmpty())
        return false;
    return SaveAll(window, chosen);
}

bool MainWindow::SaveAll(const QString& chosenPath)
{
    CaptureWindow* window = activeCaptureWindow();
    // Returns false without a message when no capture window is active.
    return window && SaveAll(*window, chosenPath);
}

bool MainWindow::SaveAll(CaptureWindow& window, const QString& chosenPath)
{
    core::ProjectPaths paths;
    try {
        // A chosen path that forChosenPath rejects is reported, and nothing is saved.
        paths = core::ProjectPaths::forChosenPath(pathBytes(chosenPath));
    } catch (const core::Error& error) {
        m_context.dialogs.showMessage(error.what());
        return false;
    }
    // The destination is checked only when it differs from the window's own project folder, so
    // saving again into the same folder never asks about replacing it.
    if (!window.hasProject() || core::ProjectPaths::of(window.session().project()).folder != paths.folder) {
        // New goes ahead, HoldsProject asks with No as the default, and HoldsOtherFiles refuses.
        switch (core::saveDestination(paths)) {
        case core::SaveDestination::New:
            break;
        case core::SaveDestination::HoldsProject: {
            const QString question = pathText(paths.folder) + " already holds a project. Replace it?";
            QMessageBox box(QMessageBox::Question, QApplication::applicationName(), question,
                QMessageBox::Yes | QMessageBox::No, this);
            box.setObjectName("ReplaceProject");
            box.setDefaultButton(QMessageBox::No);
            if (box.exec() != QMessageBox::Yes)
                return false;
            break;
        }
        case core::SaveDestination::HoldsOtherFiles:
            m_context.dialogs.showMessage("The folder \"" + paths.folder.string()
                + "\" holds other files. Please type the name of a new folder for the project.");
            return false;
        }
    }
    return saveInto(window, paths);
}

bool MainWindow::saveInto(CaptureWindow& window, const core::ProjectPaths& paths, SaveReport report)
{
    core::CaptureSession& session = window.session();
    core::Capture& capture = session.capture();
    m_savingDialog->setPercent(0);
    m_savingDialog->show();
    window.showEditPage();

    std::string message;
    bool saved = false;
    try {
        const core::ProjectContent content = core::collectProjectContent(session, m_context.state);
        const std::filesystem::path profile = besideExecutable("SystemProfile.ini");
        // runInBackground returns the job's result here, so the locals the lambda captures by
        // reference outlive the job.
        core::SaveOutcome outcome = runInBackground<core::SaveOutcome>(
            [&](const JobProgress& progress) { return core::writeProject(content, paths, profile, progress); },
            [this](int done, int total) { m_savingDialog->setProgress(done, total); });
        // Everything below runs only after finishSave succeeds. A core::Error from collecting,
        // writing or finishing leaves saved false, with the error's text as the message.
        core::finishSave(outcome, session);
        saved = true;
        m_recoveryOffer->captureSaved(capture);
        window.UpDateTreeViewIcons();
        window.setBaseTitle(pathText(outcome.xmlFile));
        message = outcome.message;
        if (!outcome.reloadError.empty())
            message += "\n" + outcome.reloadError;
        if (const std::string chartError = window.UpDateChart(); !chartError.empty())
            message += "\n" + chartError;
    } catch (const core::Error& error) {
        message = error.what();
    }

    // These steps run whether or not saving succeeded, and the saving dialog is hidden and events
    // are processed before any message box opens.
    MySystemCheck();
    setStatusPanelText(latin(capture.LabelName));
    window.showEditPage();
    m_savingDialog->hide();
    QCoreApplication::processEvents();
    // With FailureOnly, a successful save shows nothing. With Always, the outcome message is shown
    // even on success.
    if (!saved || report == SaveReport::Always)
        m_context.dialogs.showMessage(message);
    return saved;
}

void MainWindow::Open1Click()
{
    const QString chosen
        = chooseFile(this, { "Open...", "OpenDialog1", QFileDialog::AcceptOpen, "XML files (*.xml *.XML)", {} });
    if (!chosen.isEmpty() && !openProject(chosen))
        return; // stopped with a message
    // Also after a cancelled dialog: the active project's resolution is checked again.
    if (m_localSettings)
        if (CaptureWindow* window = activeCaptureWindow())
            m_localSettings->checkProjectResolution(window->session().project());
}

bool MainWindow::openProject(const QString& xmlPath, ProjectOpening opening)
{
    const bool interactive = opening == ProjectOpening::Interactive;
    const std::filesystem::path xml = pathBytes(xmlPath);
    try {
        // CheckXML must return exactly 1. Any other value, or a thrown error, stops the opening
        // before a window is made.
        if (core::CheckXML(xml) != 1) {
            report(std::string(core::kAuthenticationFailedMessage));
            return false;
        }
    } catch (const core::Error& error) {
        report(error.what());
        return false;
    }

    // Each capture has its own session: the others stay open beside it.
    auto* window = new CaptureWindow(m_context);
    // Thumbs is counted up even if opening fails later. For example, a count of 2 gives the window
    // the name Caption3 and the title "Caption: Caption3" until the project is opened.
    ++m_context.state.Thumbs;
    const QString name = "Caption" + QString::number(m_context.state.Thumbs);
    window->setObjectName(name);
    window->setBaseTitle("Caption: " + name);
    QMdiSubWindow* sub = addCaptureWindow(window);
    // A non-interactive opening shows no dialog and skips progress updates. The hide() below runs
    // either way.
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
                // Reading and preview decoding happen inside the background job, while applying
                // the data to the session happens here after the job returns.
                core::ProjectData read = core::readProject(xml, core::SnapshotLoad::FromFiles, progress);
                decodePreviewWithQt(read);
                return read;
            },
            [this, interactive](int done, int total) {
                if (interactive)
                    m_openingDialog->setProgress(done, total);
            });
        core::CaptureSession& session = window->session();
        core::LoadOutcome outcome = core::applyProject(
            std::move(data), session.capture(), session.bitmapList(), session.project(), session.reportLog());
        // A freshly loaded session counts as saved.
        session.markSaved();
        previewProblem = std::move(outcome.previewProblem);
        window->UpDateTreeViewIcons();
        messages = outcome.messages;
        // For example, 3 unreadable images add "3 snapshot image(s) could not be read and are
        // shown empty, first: " followed by the first one's name and reason.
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
        window->setBaseTitle(pathText(window->session().project().OpenFileName));
        if (const std::string chartError = window->UpDateChart(); !chartError.empty())
            messages.push_back(chartError);
    }
    // All messages, including a chart error, are reported in order after the opening dialog is
    // hidden.
    for (const std::string& message : messages)
        report(message);
    return opened;
}

void MainWindow::recoverInterrupted()
{
    std::optional<core::RecoveredRecording> recording = m_recoveryOffer->askAboutInterrupted();
    // An empty result ends here, and no window is made.
    if (!recording)
        return;
    // The folder is copied before the recording is moved into applyRecovered, because adopt needs
    // it afterwards.
    const std::filesystem::path folder = recording->folder;
    auto* window = new CaptureWindow(m_context);
    addCaptureWindow(window);
    core::CaptureSession& session = window->session();
    core::applyRecovered(std::move(*recording), session.capture(), session.bitmapList(), session.reportLog());
    // Nothing of it is in a project yet.
    session.markModified();
    m_recoveryOffer->adopt(window->capture(), folder);
    window->UpDateTreeViewIcons();
    window->UpDateChart();
    window->showEditPage();
    MySystemCheck();
    setStatusPanelText(latin(window->capture().LabelName));
    // As after a stop: the save dialog follows a second later.
    QTimer::singleShot(1000, window, [this, window] { saveAs(*window); });
}

} // namespace gestalo::ui
