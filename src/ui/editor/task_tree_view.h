#pragma once

// The view of the task-model tree. A drag that starts here is marked in the
// program state (SelfDrag) for as long as it lasts, so that dropping it back
// onto the tree maps nothing; the popup menu belongs to the pane.

#include <QStyledItemDelegate>
#include <QTreeView>

namespace gestalo::core {
struct ProgramState;
}

namespace gestalo::ui {

class TaskTreeView final : public QTreeView {
    Q_OBJECT
public:
    explicit TaskTreeView(core::ProgramState& state, QWidget* parent = nullptr);

signals:
    void contextMenuWanted(const QPoint& globalPos);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    core::ProgramState& m_state;
};

// Paints a task by its name ("task: Log in") and a mapped event as the
// event tree shows it, while the model keeps the node texts that are saved.
class TaskCaptionDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text a row is shown with.
    static QString caption(const QModelIndex& index);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace gestalo::ui
