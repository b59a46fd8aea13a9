#pragma once

#include "core/capture/capture.h"

#include <QAbstractItemModel>
#include <QIcon>

namespace gestalo::ui {

// The capture's task-model tree for a view, read on demand from the core
// tree and rebuilt whenever the capture says the tree was replaced.
class TaskTreeModel final : public QAbstractItemModel, private core::CaptureListener {
    Q_OBJECT
public:
    explicit TaskTreeModel(core::Capture& capture, QObject* parent = nullptr);
    ~TaskTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    core::TreeNode* node(const QModelIndex& index) const;

private:
    void taskTreeReset() override;

    core::Capture& m_capture;
    QIcon m_icons[4];
};

} // namespace gestalo::ui
