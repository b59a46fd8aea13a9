#include "ui/editor/task_tree_view.h"

#include "core/base/program_state.h"
#include "core/editor/event_caption.h"
#include "ui/editor/caption_delegate.h"
#include "ui/editor/task_tree_model.h"

#include <QContextMenuEvent>

namespace gestalo::ui {

TaskTreeView::TaskTreeView(core::ProgramState& state, QWidget* parent)
    : QTreeView(parent)
    , m_state(state)
{
    setHeaderHidden(true);
    setIndentation(67);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    // A drop always lands on the row under the pointer, never between rows.
    setDragDropOverwriteMode(true);
    setDropIndicatorShown(true);
    setItemDelegate(new CaptionDelegate(&taskRowCaption, this));
}

void TaskTreeView::startDrag(Qt::DropActions supportedActions)
{
    m_state.SelfDrag = true;
    // Runs the whole drag; cleared wherever it ended.
    QTreeView::startDrag(supportedActions);
    m_state.SelfDrag = false;
}

void TaskTreeView::contextMenuEvent(QContextMenuEvent* event) { emit contextMenuWanted(event->globalPos()); }

QString taskRowCaption(const QModelIndex& index)
{
    const auto* model = qobject_cast<const TaskTreeModel*>(index.model());
    if (!model || !index.isValid())
        return index.data().toString();
    return QString::fromLatin1(core::taskTreeCaption(*model->node(index)));
}

} // namespace gestalo::ui
