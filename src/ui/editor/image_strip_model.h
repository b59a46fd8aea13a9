#pragma once

// The screenshots an image strip shows, as a list model: one row per place
// in the strip, the same image number possibly twice. Pictures come from a
// thumbnail cache, so rows cost nothing until a view paints them. Dragging a
// row carries its image number.

#include <QAbstractListModel>

#include <vector>

namespace gestalo::core {
class BitmapList;
struct ProgramState;
} // namespace gestalo::core

namespace gestalo::ui {

class ThumbnailCache;

class ImageStripModel final : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int ImageNumberRole = Qt::UserRole + 1;

    ImageStripModel(
        core::ProgramState& state, core::BitmapList& list, ThumbnailCache& cache, QObject* parent = nullptr);

    // Image numbers in strip order; numbers outside the list are left out.
    void setEntries(std::vector<int> imageNumbers);
    const std::vector<int>& entries() const { return m_entries; }
    // First place of the image number, -1 when it is not in the strip.
    int rowOf(int imageNumber) const;
    void setDragEnabled(bool enabled);
    bool isDragEnabled() const { return m_dragEnabled; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    core::ProgramState& m_state;
    core::BitmapList& m_list;
    ThumbnailCache& m_cache;
    std::vector<int> m_entries;
    bool m_dragEnabled = false;
};

} // namespace gestalo::ui
