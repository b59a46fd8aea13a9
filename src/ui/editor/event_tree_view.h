#pragma once

// The view of the event tree. The selection is decided by the capture window
// (an ordered, siblings-only selection), so the view reports presses and
// releases instead of selecting by itself, and shows what it is given.

#include <QTreeView>

namespace gestalo::ui {

class EventTreeView final : public QTreeView {
    Q_OBJECT
public:
    explicit EventTreeView(QWidget* parent = nullptr);

signals:
    // index is invalid when the press or release was away from any row.
    void pressed(const QModelIndex& index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void released(const QModelIndex& index, Qt::MouseButton button);
    // The current row was moved with the keyboard.
    void keyboardMoved(const QModelIndex& index);
    void contextMenuWanted(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace gestalo::ui
