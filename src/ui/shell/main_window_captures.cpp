// The main window's dealings with capture windows and the capture-area form.

#include "ui/shell/main_window.h"

#include "platform/user_dialogs.h"
#include "ui/shell/app_context.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace gestalo::ui {

TFormThumb* TForm1::activeCaptureWindow() const { return nullptr; }

QList<TFormThumb*> TForm1::captureWindows() const { return {}; }

bool TForm1::CheckOpenFile() const { return !captureWindows().isEmpty(); }

QMdiSubWindow* TForm1::addCaptureWindow(TFormThumb*) { return nullptr; }

void TForm1::New1Click()
{
    if (CheckOpenFile()) {
        m_context.dialogs.showMessage("Please close open capture first.");
        return;
    }
    MySystemCheck();
}

void TForm1::Close1Click()
{
    if (captureWindows().isEmpty()) {
        m_context.dialogs.showMessage("Nothing to close!");
        return;
    }
    MySystemCheck();
}

core::Capture* TForm1::activeCapture() { return nullptr; }

void TForm1::closeCaptureAreaForm() {}

} // namespace gestalo::ui
