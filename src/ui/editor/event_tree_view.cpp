#include "ui/editor/event_tree_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace gestalo::ui {

EventTreeView::EventTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setHeaderHidden(true);
    setIndentation(19);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The capture window sets the selection; the view only paints it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void EventTreeView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    // The base class expands and collapses on the branch indicator.
    QTreeView::mousePressEvent(event);
    emit pressed(at, event->button(), event->modifiers());
}

void EventTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    emit released(indexAt(event->position().toPoint()), event->button());
}

void EventTreeView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    if (currentIndex() != before && currentIndex().isValid())
        emit keyboardMoved(currentIndex());
}

void EventTreeView::contextMenuEvent(QContextMenuEvent* event) { emit contextMenuWanted(event->globalPos()); }

} // namespace gestalo::ui
