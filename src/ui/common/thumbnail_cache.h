#pragma once

// Reduced pictures of snapshots for strips and lists, decoded off the
// user-interface thread at a DCT scale that fits the bound and kept in a
// cache limited in bytes. Only pictures that a view asks for are decoded, the
// most recently asked first, so a strip of thousands decodes what is shown.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace gestalo::core {
class SnapImage;
}

namespace gestalo::ui {

class ThumbnailCache final : public QObject {
    Q_OBJECT
public:
    ThumbnailCache(QSize bound, qint64 budgetBytes, QObject* parent = nullptr);
    // Waits for the decoding under way; queued work is dropped.
    ~ThumbnailCache() override;

    // The thumbnail when it is cached; otherwise a null image, and the
    // picture is queued for decoding (thumbnailReady follows). Main thread.
    QImage thumbnail(const std::shared_ptr<core::SnapImage>& image);
    // Forgets queued work, e.g. when a strip is filled anew; what is being
    // decoded still arrives.
    void dropQueued();
    void clear();

    qint64 costBytes() const { return m_cache.totalCost() * 1024; }
    // The most the cache has held since it was made.
    qint64 peakCostBytes() const { return m_peakKiB * 1024; }
    QSize bound() const { return m_bound; }

signals:
    void thumbnailReady();

private:
    struct Entry {
        std::weak_ptr<core::SnapImage> image;
        QImage thumbnail;
    };
    // Shared with the worker tasks; the lock guards the queue.
    struct Queue {
        std::mutex mutex;
        std::deque<std::shared_ptr<core::SnapImage>> jobs;
        std::unordered_set<const core::SnapImage*> queued;
        int runners = 0;
    };

    void runJobs();
    void store(std::shared_ptr<core::SnapImage> image, QImage thumbnail);

    const QSize m_bound;
    QCache<const core::SnapImage*, Entry> m_cache;
    qint64 m_peakKiB = 0;
    std::shared_ptr<Queue> m_queue;
    QThreadPool m_pool;
};

} // namespace gestalo::ui
