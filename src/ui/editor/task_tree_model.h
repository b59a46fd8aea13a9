#pragma once

#include "core/capture/capture.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>

namespace gestalo::ui {

// The capture's task-model tree for a view, read on demand from the core
// tree and rebuilt whenever the capture says the tree was replaced. Edits
// of single nodes (mapping, deleting) go through appendRows and removeRows
// so that the view keeps what it has expanded.
class TaskTreeModel final : public QAbstractItemModel, private core::CaptureListener {
    Q_OBJECT
public:
    // The capture must outlive the model.
    explicit TaskTreeModel(core::Capture& capture, QObject* parent = nullptr);
    ~TaskTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The invisible root for an invalid index.
    core::TreeNode* node(const QModelIndex& index) const;
    // Invalid for the invisible root or a null node.
    QModelIndex indexOf(const core::TreeNode* node) const;

    // Runs change, which appends count children to parent, announced to the views.
    void appendRows(core::TreeNode& parent, int count, const std::function<void()>& change);
    // Runs change, which removes count children of parent from row first on.
    void removeRows(core::TreeNode& parent, int first, int count, const std::function<void()>& change);
    // Runs change, which inserts one child of parent at row.
    void insertRow(core::TreeNode& parent, int row, const std::function<void()>& change);

    // Every drop is taken while dragging over the tree; the handler decides
    // what it does with the node under the pointer (nullptr: none) and says
    // whether anything changed.
    using DropHandler = std::function<bool(core::TreeNode* target)>;
    void setDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    // Copy only: a drag out of the tree never removes what it dragged.
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    bool canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const override { return true; }
    bool dropMimeData(
        const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

private:
    void taskTreeReset() override;

    core::Capture& m_capture;
    QIcon m_icons[4];
    DropHandler m_dropHandler;
};

// What a drag out of the task-model tree carries.
inline constexpr const char* kTaskNodeMimeType = "application/x-gestalo-task-node";

} // namespace gestalo::ui
