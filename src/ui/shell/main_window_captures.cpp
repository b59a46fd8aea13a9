// The main window's dealings with capture windows and the capture-area form.

#include "ui/shell/main_window.h"

#include "core/base/program_state.h"
#include "core/capture/journal_recorder.h"
#include "core/shell/log_file.h"
#include "core/storage/memory_usage.h"
#include "platform/user_dialogs.h"
#include "ui/capture/capture_area_form.h"
#include "ui/capture/recovery_offer.h"
#include "ui/common/app_context.h"
#include "ui/editor/capture_window.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/hot_area_commands.h"
#include "ui/shell/log_viewer.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QToolBar>

namespace gestalo::ui {

void MainWindow::createCaptureAreaForm()
{
    m_captureAreaForm = new CaptureAreaForm(
        m_context,
        [this] {
            // Records into the capture New opened, whichever window is active by then.
            CaptureWindow* window = m_recordingWindow;
            if (!m_recorder || !window)
                return;
            m_recorder->StartTimer(window->session().recordingTarget());
            if (m_context.state.FHookStarted)
                if (const QString problem = m_recoveryOffer->recordingStarted(window->session()); !problem.isEmpty())
                    setStatusPanelText(problem);
        },
        [this]() -> core::CaptureSession* { return m_recordingWindow ? &m_recordingWindow->session() : nullptr; });
    m_captureAreaForm->setObjectName("FormCapture");
    connect(m_captureAreaForm, &CaptureAreaForm::aborted, this, [this] {
        if (m_recordingWindow)
            if (auto* sub = qobject_cast<QMdiSubWindow*>(m_recordingWindow->parentWidget()))
                sub->close();
        showMainWindowMaximized();
        MySystemCheck();
    });
}

CaptureWindow* MainWindow::activeCaptureWindow() const
{
    if (QMdiSubWindow* sub = m_mdiArea->currentSubWindow())
        if (auto* thumb = qobject_cast<CaptureWindow*>(sub->widget()))
            return thumb;
    const QList<CaptureWindow*> all = captureWindows();
    return all.isEmpty() ? nullptr : all.first();
}

QList<CaptureWindow*> MainWindow::captureWindows() const
{
    QList<CaptureWindow*> windows;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        if (auto* thumb = qobject_cast<CaptureWindow*>(sub->widget()))
            windows << thumb;
    return windows;
}

bool MainWindow::CheckOpenFile() const { return !captureWindows().isEmpty(); }

CaptureWindow* MainWindow::windowOf(const core::Capture& capture) const
{
    for (CaptureWindow* window : captureWindows())
        if (&window->capture() == &capture)
            return window;
    return nullptr;
}

QMdiSubWindow* MainWindow::addCaptureWindow(CaptureWindow* window)
{
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    connect(window, &CaptureWindow::statusPanelTextRequested, this,
        [this](const QString& text) { setStatusPanelText(text); });
    // The status bar follows whichever capture becomes active.
    connect(sub, &QMdiSubWindow::aboutToActivate, window, &CaptureWindow::FormActivate);
    connect(&window->editorContext(), &EditorContext::zoomRequested, this,
        [this, window](int imageNumber) { m_hotAreas->ZoomImage(*window, imageNumber); });
    connect(
        window, &CaptureWindow::thumbnailDoubleClicked, this, [this, window] { m_hotAreas->zoomThumbnail(*window); });
    connect(window, &CaptureWindow::bigChartRequested, this, [this, window] { showBigChart(*window); });
    window->setCloseGuard([this](CaptureWindow& closing) { return confirmCaptureClose(closing); });
    connectEditorCommands(window);
    connect(window, &CaptureWindow::closed, this, [this, window] {
        // Nothing more is recorded into a capture that is gone.
        if (m_recorder)
            m_recorder->forgetTarget(window->capture());
        m_logViewer->forgetSession(window->session());
        m_recoveryOffer->captureClosed(window->capture());
        QMetaObject::invokeMethod(
            this, [this] { MySystemCheck(); }, Qt::QueuedConnection);
    });
    // Emitted once the window's capture is gone: its memory goes back to the system.
    connect(window, &QObject::destroyed, this, [] { core::ReleaseFreedMemory(); });
    // Fills the document area, whether it comes from a recording or a file,
    // and keeps filling it as the area grows (the main window is maximized
    // only when a recording stops). Not maximized: that would put the
    // window's buttons into the menu bar.
    sub->setProperty(kFillsDocumentArea, true);
    sub->show();
    sub->setGeometry(m_mdiArea->viewport()->rect());
    m_mdiArea->setActiveSubWindow(sub);
    return sub;
}

void MainWindow::New1Click()
{
    // One recording at a time; other captures stay open beside the new one.
    if (m_context.state.FHookStarted || m_captureAreaForm->isVisible()) {
        m_context.dialogs.showMessage("A recording is running. Stop it before starting a new one.");
        return;
    }
    m_recordingWindow = new CaptureWindow(m_context);
    addCaptureWindow(m_recordingWindow);
    hide();
    m_captureAreaForm->showForNewCapture();
    MySystemCheck();
}

void MainWindow::Close1Click()
{
    if (!CheckOpenFile()) {
        m_context.dialogs.showMessage("Nothing to close!");
        return;
    }
    // The active capture only: the others open beside it stay as they are.
    if (CaptureWindow* window = activeCaptureWindow())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            sub->close();
    MySystemCheck();
}

bool MainWindow::closeCaptureWindows()
{
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        if (qobject_cast<CaptureWindow*>(sub->widget()) && !sub->close())
            return false;
    return true;
}

bool MainWindow::confirmCaptureClose(CaptureWindow& window)
{
    if (!window.isModified())
        return true;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        if (sub->widget() == &window)
            m_mdiArea->setActiveSubWindow(sub); // Save works on the active capture
    // A capture recorded without a name is known by its project's.
    const std::string& name = window.capture().LabelName.empty() ? window.session().project().OpenFileName
                                                                 : window.capture().LabelName;
    const QString text = name.empty() ? QString("Save the capture before closing?")
                                      : "Save the capture \"" + QString::fromLatin1(name) + "\" before closing?";
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName("SaveBeforeClosing");
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Discard:
        m_recoveryOffer->captureDiscarded(window.capture());
        return true;
    case QMessageBox::Save:
        // Closes only when the capture is on disk.
        return save(window) && !window.isModified();
    default:
        return false;
    }
}

core::Capture* MainWindow::activeCapture()
{
    CaptureWindow* window = activeCaptureWindow();
    return window ? &window->capture() : nullptr;
}

void MainWindow::closeCaptureAreaForm()
{
    if (m_captureAreaForm)
        m_captureAreaForm->close();
}

} // namespace gestalo::ui
