#include "ui/editor/image_strip_model.h"

#include "core/base/program_state.h"
#include "core/capture/snapshot_list.h"
#include "core/editor/image_assignment.h"
#include "ui/common/thumbnail_cache.h"
#include "ui/editor/image_drag.h"

#include <algorithm>

namespace gestalo::ui {

ImageStripModel::ImageStripModel(
    core::ProgramState& state, core::BitmapList& list, ThumbnailCache& cache, QObject* parent)
    : QAbstractListModel(parent)
    , m_state(state)
    , m_list(list)
    , m_cache(cache)
{
    connect(&m_cache, &ThumbnailCache::thumbnailReady, this, [this] {
        // One change for the whole strip: the view repaints only what it shows.
        if (!m_entries.empty())
            emit dataChanged(index(0), index(rowCount() - 1), { Qt::DecorationRole });
    });
}

void ImageStripModel::setEntries(std::vector<int> imageNumbers)
{
    std::erase_if(imageNumbers, [this](int n) { return n < 0 || static_cast<size_t>(n) >= m_list.size(); });
    beginResetModel();
    m_entries = std::move(imageNumbers);
    m_cache.dropQueued();
    endResetModel();
}

int ImageStripModel::rowOf(int imageNumber) const
{
    const auto at = std::find(m_entries.begin(), m_entries.end(), imageNumber);
    return at == m_entries.end() ? -1 : static_cast<int>(at - m_entries.begin());
}

void ImageStripModel::setDragEnabled(bool enabled)
{
    if (m_dragEnabled == enabled)
        return;
    m_dragEnabled = enabled;
    if (!m_entries.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

int ImageStripModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant ImageStripModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int number = m_entries[static_cast<size_t>(index.row())];
    // The list only grows while a capture is open; a cleared one shows nothing.
    if (static_cast<size_t>(number) >= m_list.size())
        return {};
    switch (role) {
    case Qt::DecorationRole:
        return m_cache.thumbnail(m_list[static_cast<size_t>(number)].SnapShoot);
    case Qt::ToolTipRole:
        return QString::fromStdString(core::imageFileName(number));
    case ImageNumberRole:
        return number;
    default:
        return {};
    }
}

Qt::ItemFlags ImageStripModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_dragEnabled)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList ImageStripModel::mimeTypes() const { return { kImageNumberMimeType }; }

QMimeData* ImageStripModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty() || !indexes.front().isValid())
        return nullptr;
    const int number = indexes.front().data(ImageNumberRole).toInt();
    m_state.DragImage = std::to_string(number);
    return imageDragData(number);
}

} // namespace gestalo::ui
