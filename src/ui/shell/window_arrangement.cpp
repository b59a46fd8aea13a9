#include "ui/shell/window_arrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace gestalo::ui {

namespace {

// Property of a sub-window that follows the size of the document area.
constexpr const char* kFillsDocumentArea = "fillsDocumentArea";

} // namespace

WindowArrangement::WindowArrangement(QMdiArea& documents)
    : m_documents(documents)
{
}

void WindowArrangement::cascadeWindows()
{
    forgetFillingDocumentArea();
    if (!m_documents.subWindowList().isEmpty())
        m_documents.cascadeSubWindows();
}

void WindowArrangement::tile(Qt::Orientation columnsOrRows)
{
    forgetFillingDocumentArea();
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : m_documents.subWindowList())
        if (!sub->isMinimized() && sub->isVisible())
            windows << sub;
    if (windows.isEmpty())
        return;
    const QRect area = m_documents.viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        windows[i]->showNormal();
        if (columnsOrRows == Qt::Horizontal) {
            const int x0 = area.width() * i / n, x1 = area.width() * (i + 1) / n;
            windows[i]->setGeometry(x0, 0, x1 - x0, area.height());
        } else {
            const int y0 = area.height() * i / n, y1 = area.height() * (i + 1) / n;
            windows[i]->setGeometry(0, y0, area.width(), y1 - y0);
        }
    }
}

void WindowArrangement::minimizeAllWindows()
{
    const QList<QMdiSubWindow*> windows = m_documents.subWindowList();
    if (windows.isEmpty())
        return;
    for (QMdiSubWindow* sub : windows)
        sub->showMinimized();
    if (QMdiSubWindow* active = m_documents.currentSubWindow())
        active->showMinimized();
}

void WindowArrangement::fill(QMdiSubWindow& sub)
{
    sub.setProperty(kFillsDocumentArea, true);
    sub.show();
    sub.setGeometry(m_documents.viewport()->rect());
}

// Arranged windows keep the place they were given.
void WindowArrangement::fillDocumentArea()
{
    for (QMdiSubWindow* sub : m_documents.subWindowList())
        if (sub->property(kFillsDocumentArea).toBool() && !sub->isMinimized() && !sub->isMaximized())
            sub->setGeometry(m_documents.viewport()->rect());
}

void WindowArrangement::forgetFillingDocumentArea()
{
    for (QMdiSubWindow* sub : m_documents.subWindowList())
        sub->setProperty(kFillsDocumentArea, false);
}

} // namespace gestalo::ui
