#pragma once

// Thumbs > Cascade, Tile and Minimize all over the document area, and the
// capture windows that keep filling it until they are arranged.

class QMdiArea;
class QMdiSubWindow;

#include <Qt>

namespace gestalo::ui {

class WindowArrangement {
public:
    explicit WindowArrangement(QMdiArea& documents);

    void cascadeWindows();
    // Side by side: each window a full-height column.
    void tileSideBySide() { tile(Qt::Horizontal); }
    // One above the other: each window a full-width row.
    void tileStacked() { tile(Qt::Vertical); }
    void minimizeAllWindows();

    // The sub-window takes the whole document area now and whenever the
    // area grows, until the windows are arranged.
    void fill(QMdiSubWindow& sub);
    void fillDocumentArea();

private:
    void tile(Qt::Orientation columnsOrRows);
    void forgetFillingDocumentArea();

    QMdiArea& m_documents;
};

} // namespace gestalo::ui
