// The main window's dealings with capture windows and the capture-area form.

#include "ui/shell/main_window.h"

#include "core/capture/journal_recorder.h"
#include "core/shell/log_file.h"
#include "core/shell/program_state.h"
#include "platform/user_dialogs.h"
#include "ui/capture/capture_area_form.h"
#include "ui/editor/capture_window.h"
#include "ui/shell/app_context.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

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
    // The status bar follows whichever capture becomes active.
    connect(sub, &QMdiSubWindow::aboutToActivate, window, &TFormThumb::FormActivate);
    window->setCloseGuard([this](TFormThumb& closing) { return confirmCaptureClose(closing); });
    connect(window, &TFormThumb::closed, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { MySystemCheck(); }, Qt::QueuedConnection);
    });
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
    closeCaptureWindows();
    MySystemCheck();
}

bool TForm1::closeCaptureWindows()
{
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        if (qobject_cast<TFormThumb*>(sub->widget()) && !sub->close())
            return false;
    return true;
}

bool TForm1::confirmCaptureClose(TFormThumb& window)
{
    if (!window.hasUnsavedRecording())
        return true;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        if (sub->widget() == &window)
            m_mdiArea->setActiveSubWindow(sub); // Save works on the active capture
    const std::string& name = window.capture().LabelName;
    const QString text = name.empty() ? QString("Save the capture before closing?")
                                      : "Save the capture \"" + QString::fromLatin1(name) + "\" before closing?";
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName("SaveBeforeClosing");
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Discard:
        return true;
    case QMessageBox::Save:
        // Closes only when the capture is on disk.
        return SaveClick() && window.isSaved();
    default:
        return false;
    }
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
