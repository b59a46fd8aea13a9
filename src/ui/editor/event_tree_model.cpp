/*
 * Presents the capture's event tree to Qt views. Each index carries its TreeNode pointer, and the
 * invalid index stands for the root. The capture's listener callbacks become row insertions, data
 * changes and full resets. The model also accepts image drops: a drop onto a node that accepts
 * images, carrying an image number, is passed to m_imageDropHandler.
 */
#include "ui/editor/event_tree_model.h"

#include "core/base/tree_node.h"
#include "core/editor/image_assignment.h"
#include "ui/editor/event_icons.h"
#include "ui/editor/image_drag.h"

namespace gestalo::ui {

EventTreeModel::EventTreeModel(core::Capture& capture, QObject* parent)
    : QAbstractItemModel(parent)
    , m_capture(capture)
{
    m_capture.addListener(*this);
}

EventTreeModel::~EventTreeModel() { m_capture.removeListener(*this); }

core::TreeNode* EventTreeModel::nodeAt(const QModelIndex& index) const
{
    // An index from another model carries a pointer that is not a node of this tree, so it is
    // refused.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<core::TreeNode*>(index.internalPointer());
}

const core::TreeNode& EventTreeModel::nodeOrRoot(const QModelIndex& index) const
{
    const core::TreeNode* node = nodeAt(index);
    return node ? *node : m_capture.eventTree();
}

QModelIndex EventTreeModel::indexOf(const core::TreeNode* node) const
{
    // The root and any parentless node map to the invalid index, which matches nodeOrRoot reading
    // the invalid index as the root.
    if (!node || node == &m_capture.eventTree() || !node->parent())
        return {};
    // The row is the node's place among its siblings, so indexOf and index(row, 0, parent) produce
    // the same index for the same node.
    return createIndex(node->index(), 0, const_cast<core::TreeNode*>(node));
}

void EventTreeModel::iconsChanged()
{
    // An empty tree has no valid range to report, because index(-1, 0) would be invalid.
    const int rows = m_capture.eventTree().childCount();
    if (rows == 0)
        return;
    // A view repaints all it shows for a multi-row change, expanded children included.
    emit dataChanged(index(0, 0), index(rows - 1, 0), { Qt::DecorationRole });
}

QModelIndex EventTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const core::TreeNode& p = nodeOrRoot(parent);
    if (column != 0 || row < 0 || row >= p.childCount())
        return {};
    return createIndex(row, 0, &p.child(row));
}

QModelIndex EventTreeModel::parent(const QModelIndex& child) const
{
    const core::TreeNode* node = nodeAt(child);
    return node ? indexOf(node->parent()) : QModelIndex();
}

int EventTreeModel::rowCount(const QModelIndex& parent) const
{
    // The model has one column, so only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return nodeOrRoot(parent).childCount();
}

int EventTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool EventTreeModel::hasChildren(const QModelIndex& parent) const { return nodeOrRoot(parent).hasChildren(); }

QVariant EventTreeModel::data(const QModelIndex& index, int role) const
{
    const core::TreeNode* node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromLatin1(node->text());
    case Qt::DecorationRole: {
        const QIcon icon = eventIcon(node->imageIndex());
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    default:
        return {};
    }
}

Qt::ItemFlags EventTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (const core::TreeNode* node = nodeAt(index); node && core::acceptsImageDrop(*node))
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

QStringList EventTreeModel::mimeTypes() const { return { kImageNumberMimeType }; }

QMimeData* EventTreeModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    // The payload is only the number of dragged rows, written in decimal. The nodes themselves are
    // not encoded.
    data->setData(kEventNodesMimeType, QByteArray::number(indexes.size()));
    return data;
}

core::TreeNode* EventTreeModel::dropTarget(int row, const QModelIndex& parent) const
{
    // Views pass row -1 for a drop onto an item; a row means between items.
    return row < 0 ? nodeAt(parent) : nullptr;
}

bool EventTreeModel::canDropMimeData(
    const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) const
{
    const core::TreeNode* target = dropTarget(row, parent);
    // All four conditions must hold: a handler is set, dropTarget finds a node, that node accepts
    // images, and the data carries an image number.
    return m_imageDropHandler && target && core::acceptsImageDrop(*target) && imageNumberFrom(data);
}

bool EventTreeModel::dropMimeData(
    const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // Both dereferences rely on the canDropMimeData check just above, which requires a target and
    // an image number.
    return m_imageDropHandler(*dropTarget(row, parent), *imageNumberFrom(data));
}

// Rows are inserted only at the top level, under the invalid root index. endInsertRows follows in
// eventNodeAdded once the node exists.
void EventTreeModel::eventNodeAboutToBeAdded(int row) { beginInsertRows({}, row, row); }

void EventTreeModel::eventNodeAdded(core::TreeNode&) { endInsertRows(); }

void EventTreeModel::eventNodeChanged(core::TreeNode& node)
{
    const QModelIndex at = indexOf(&node);
    if (!at.isValid())
        return;
    emit dataChanged(at, at);
    if (node.hasChildren())
        emit dataChanged(index(0, 0, at), index(node.childCount() - 1, 0, at));
}

void EventTreeModel::eventTreeReset()
{
    // Indices hold only node pointers, so there is nothing to rebuild. Announcing the reset is
    // enough for views to drop every old index.
    beginResetModel();
    endResetModel();
}

} // namespace gestalo::ui
