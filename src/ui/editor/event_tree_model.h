#pragma once

// The event tree of a capture as an item model. Rows are read from the core
// tree when a view asks for them, so a capture of 10,000 events creates no
// items up front; the model follows the capture through its listener.

#include "core/capture/capture.h"

#include <QAbstractItemModel>

#include <functional>

namespace gestalo::core {
class TreeNode;
}

namespace gestalo::ui {

class EventTreeModel final : public QAbstractItemModel, private core::CaptureListener {
    Q_OBJECT
public:
    // The capture must outlive the model.
    explicit EventTreeModel(core::Capture& capture, QObject* parent = nullptr);
    ~EventTreeModel() override;

    core::TreeNode* nodeAt(const QModelIndex& index) const;
    // Invalid for the invisible root or a null node.
    QModelIndex indexOf(const core::TreeNode* node) const;
    // The icons of any node may have changed (after UpDateTreeViewIcons).
    void iconsChanged();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Dropped images: taken over an empty before or after child only, and
    // handed to the handler, which applies them (false: nothing changed).
    using ImageDropHandler = std::function<bool(core::TreeNode& target, int imageNumber)>;
    void setImageDropHandler(ImageDropHandler handler) { m_imageDropHandler = std::move(handler); }
    QStringList mimeTypes() const override;
    // Dragged event nodes, mapped onto a task where they are dropped; the
    // drop takes the ordered selection, so the data only says where it began.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    bool canDropMimeData(
        const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) const override;
    bool dropMimeData(
        const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

private:
    const core::TreeNode& nodeOrRoot(const QModelIndex& index) const;

    // core::CaptureListener
    void eventNodeAboutToBeAdded(int row) override;
    void eventNodeAdded(core::TreeNode& node) override;
    void eventNodeChanged(core::TreeNode& node) override;
    void eventIconsChanged() override { iconsChanged(); }
    void eventTreeReset() override;

    // The node a drop at (row, parent) lands on: the item under the pointer.
    core::TreeNode* dropTarget(int row, const QModelIndex& parent) const;

    core::Capture& m_capture;
    ImageDropHandler m_imageDropHandler;
};

inline constexpr const char* kEventNodesMimeType = "application/x-gestalo-event-nodes";

} // namespace gestalo::ui
