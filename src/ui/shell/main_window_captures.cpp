// The main window's dealings with capture windows and the capture-area form.

#include "ui/shell/main_window.h"

#include "core/capture/journal_recorder.h"
#include "core/shell/log_file.h"
#include "core/shell/program_state.h"
#include "core/storage/memory_usage.h"
#include "platform/user_dialogs.h"
#include "ui/capture/capture_area_form.h"
#include "ui/editor/capture_window.h"
#include "ui/shell/app_context.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace gestalo::ui {

void TForm1::createCaptureAreaForm()
{
    m_formCapture = new TFormCapture(
        m_context,
        [this] {
            if (m_recorder)
                m_recorder->StartTimer();
        },
        [this] { return activeCapture(); });
    m_formCapture->setObjectName("FormCapture");
    connect(m_formCapture, &TFormCapture::aborted, this, [this] {
        if (QMdiSubWindow* sub = m_mdiArea->currentSubWindow(); sub && qobject_cast<TFormThumb*>(sub->widget()))
            sub->close();
        showMainWindowMaximized();
        MySystemCheck();
    });
}

TFormThumb* TForm1::activeCaptureWindow() const
{
    if (QMdiSubWindow* sub = m_mdiArea->currentSubWindow())
        if (auto* thumb = qobject_cast<TFormThumb*>(sub->widget()))
            return thumb;
    const QList<TFormThumb*> all = captureWindows();
    return all.isEmpty() ? nullptr : all.first();
}

QList<TFormThumb*> TForm1::captureWindows() const
{
    QList<TFormThumb*> windows;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        if (auto* thumb = qobject_cast<TFormThumb*>(sub->widget()))
            windows << thumb;
    return windows;
}

bool TForm1::CheckOpenFile() const { return !captureWindows().isEmpty(); }

QMdiSubWindow* TForm1::addCaptureWindow(TFormThumb* window)
{
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    connect(
        window, &TFormThumb::statusPanelTextRequested, this, [this](const QString& text) { setStatusPanelText(text); });
    connect(window, &TFormThumb::closed, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { MySystemCheck(); }, Qt::QueuedConnection);
    });
    // Emitted once the window's capture is gone: its memory goes back to the system.
    connect(window, &QObject::destroyed, this, [] { core::ReleaseFreedMemory(); });
    sub->show();
    m_mdiArea->setActiveSubWindow(sub);
    return sub;
}

void TForm1::New1Click()
{
    if (CheckOpenFile()) {
        m_context.dialogs.showMessage("Please close open capture first.");
        return;
    }
    // A new capture is no longer the project opened before: its log and
    // finalization must not reach into that folder.
    core::forgetOpenProject(m_context.state);
    addCaptureWindow(new TFormThumb(m_context));
    hide();
    m_formCapture->showForNewCapture();
    MySystemCheck();
}

void TForm1::Close1Click()
{
    if (!CheckOpenFile()) {
        m_context.dialogs.showMessage("Nothing to close!");
        return;
    }
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        if (qobject_cast<TFormThumb*>(sub->widget()))
            sub->close();
    MySystemCheck();
}

core::Capture* TForm1::activeCapture()
{
    TFormThumb* window = activeCaptureWindow();
    return window ? &window->capture() : nullptr;
}

void TForm1::closeCaptureAreaForm()
{
    if (m_formCapture)
        m_formCapture->close();
}

} // namespace gestalo::ui
