#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace gestalo::core {

class SnapImage;

// One worker thread that encodes snapshot pictures in the order they were
// queued, so that grabbed frames are released soon after they were taken
// without encoding on the input path. The thread starts with the first
// picture and is joined when the encoder is destroyed; pictures still queued
// then are left for jpegBytes() to encode when asked.
//
// Every method may be called on any thread.
class SnapEncoder {
public:
    SnapEncoder() = default;
    ~SnapEncoder();
    SnapEncoder(const SnapEncoder&) = delete;
    SnapEncoder& operator=(const SnapEncoder&) = delete;

    // The program's encoder, joined at program end.
    static SnapEncoder& shared();

    // Cheap: queues a weak reference, so a picture dropped before its turn is
    // skipped and its frame released at once.
    void enqueue(const std::shared_ptr<SnapImage>& image);
    // Blocks until the queue is empty and no picture is being encoded. While
    // paused with pictures queued, it waits for resume().
    void waitUntilIdle();
    // Holds the worker between pictures; queued ones wait for resume().
    void pause();
    void resume();
    // Pictures the worker encoded itself (not those taken over by jpegBytes()).
    uint64_t encodedCount() const;

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::weak_ptr<SnapImage>> m_queue;
    bool m_busy = false;
    bool m_paused = false;
    bool m_stopping = false;
    uint64_t m_encoded = 0;
    std::thread m_thread;
};

} // namespace gestalo::core
