#include "ui/editor/task_tree_commands.h"

#include "core/base/tree_node.h"
#include "core/capture/capture.h"
#include "ui/editor/task_tree_model.h"

#include <QUndoStack>

namespace gestalo::ui {

namespace {

// Shared by the commands on the task-model tree; they never merge.
constexpr int kTaskTreeCommandId = 0x7a5c;

} // namespace

MapEventsCommand::MapEventsCommand(
    TaskTreeModel& model, core::Capture& capture, core::TreeNode& task, core::TaskMapping mapping)
    : QUndoCommand(QStringLiteral("Map events onto a task"))
    , m_model(model)
    , m_capture(capture)
    , m_task(task)
    , m_mapping(std::move(mapping))
{
}

void MapEventsCommand::redo()
{
    m_model.appendRows(m_task, static_cast<int>(m_mapping.childTexts.size()),
        [this] { core::applyTaskMapping(m_mapping, m_task, m_capture.MemoHidden); });
}

void MapEventsCommand::undo()
{
    const int count = static_cast<int>(m_mapping.childTexts.size());
    m_model.removeRows(m_task, m_task.childCount() - count, count,
        [this] { core::revertTaskMapping(m_mapping, m_task, m_capture.MemoHidden); });
}

int MapEventsCommand::id() const { return kTaskTreeCommandId; }

DeleteTaskNodeCommand::DeleteTaskNodeCommand(TaskTreeModel& model, core::TreeNode& node)
    : QUndoCommand(QStringLiteral("Delete"))
    , m_model(model)
    , m_parent(*node.parent())
    , m_row(node.index())
{
}

void DeleteTaskNodeCommand::redo()
{
    m_model.removeRows(m_parent, m_row, 1, [this] { m_node = m_parent.takeChild(m_row); });
}

void DeleteTaskNodeCommand::undo()
{
    m_model.insertRow(m_parent, m_row, [this] { m_parent.insertChild(m_row, std::move(m_node)); });
}

int DeleteTaskNodeCommand::id() const { return kTaskTreeCommandId; }

void retireTaskTreeCommands(QUndoStack& stack)
{
    for (int i = 0; i < stack.count(); ++i) {
        // The stack hands its commands out as const only; being obsolete is
        // what it asks of them before it steps over and deletes them.
        auto* command = const_cast<QUndoCommand*>(stack.command(i));
        if (command->id() == kTaskTreeCommandId)
            command->setObsolete(true);
    }
}

} // namespace gestalo::ui
