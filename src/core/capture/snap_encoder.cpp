#include "core/capture/snap_encoder.h"

#include "core/capture/snap_image.h"

#include <sched.h>

namespace gestalo::core {

SnapEncoder::~SnapEncoder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

SnapEncoder& SnapEncoder::shared()
{
    static SnapEncoder encoder;
    return encoder;
}

void SnapEncoder::enqueue(const std::shared_ptr<SnapImage>& image)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(image);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void SnapEncoder::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return (m_queue.empty() && !m_busy) || m_stopping; });
}

void SnapEncoder::pause()
{
    std::lock_guard lock(m_mutex);
    m_paused = true;
}

void SnapEncoder::resume()
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_wake.notify_all();
}

uint64_t SnapEncoder::encodedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_encoded;
}

void SnapEncoder::run()
{
    // Without this, waking the worker from the input path lets it take the
    // caller's CPU for a whole encode when the cores are busy.
    sched_param batch {};
    sched_setscheduler(0, SCHED_BATCH, &batch);

    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || (!m_paused && !m_queue.empty()); });
        if (m_stopping)
            break;
        std::shared_ptr<SnapImage> image = m_queue.front().lock();
        m_queue.pop_front();
        m_busy = true;
        lock.unlock();
        const bool encoded = image && image->encodeIfPending();
        // The last reference may be ours; its frame goes while we are unlocked.
        image.reset();
        lock.lock();
        m_busy = false;
        if (encoded)
            ++m_encoded;
        if (m_queue.empty())
            m_idle.notify_all();
    }
    m_idle.notify_all();
}

} // namespace gestalo::core
