#pragma once

// Editing steps on the task-model tree for the capture's undo stack: events
// mapped onto a task, and a node deleted with its subtree.

#include "core/editor/task_mapping.h"

#include <QUndoCommand>

#include <memory>

class QUndoStack;

namespace gestalo::core {
class Capture;
class TreeNode;
} // namespace gestalo::core

namespace gestalo::ui {

class TaskTreeModel;

class MapEventsCommand final : public QUndoCommand {
public:
    MapEventsCommand(TaskTreeModel& model, core::Capture& capture, core::TreeNode& task, core::TaskMapping mapping);

    void redo() override;
    void undo() override;
    int id() const override;

private:
    TaskTreeModel& m_model;
    core::Capture& m_capture;
    core::TreeNode& m_task;
    core::TaskMapping m_mapping;
};

class DeleteTaskNodeCommand final : public QUndoCommand {
public:
    DeleteTaskNodeCommand(TaskTreeModel& model, core::TreeNode& node);

    void redo() override;
    void undo() override;
    int id() const override;

private:
    TaskTreeModel& m_model;
    core::TreeNode& m_parent;
    int m_row;
    // Held here while the node is deleted.
    std::unique_ptr<core::TreeNode> m_node;
};

// The commands above point into the task-model tree; once it is replaced or
// rebuilt (a load, a save) they have nothing left to act on, and undo steps
// over them.
void retireTaskTreeCommands(QUndoStack& stack);

} // namespace gestalo::ui
