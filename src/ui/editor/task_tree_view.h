#pragma once

// The view of the task-model tree. A drag that starts here is marked in the
// program state (SelfDrag) for as long as it lasts, so that dropping it back
// onto the tree maps nothing; the popup menu belongs to the pane.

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

// The caption a task-model row is shown with: a task by its name ("task: Log
// in"), a mapped event as the event tree shows it.
QString taskRowCaption(const QModelIndex& index);

} // namespace gestalo::ui
