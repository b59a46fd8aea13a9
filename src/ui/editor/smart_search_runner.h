#pragma once

// Runs the smart image search of a capture window off the user-interface
// thread: the before image and the strip's pictures are decoded and compared
// on worker threads, progress shows in the strip, and the first picture that
// differs enough is framed and scrolled to. The window stays usable while it
// runs; a new request or the strip's Cancel button stops a running search.

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace gestalo::core {
class BitmapList;
struct ProgramState;
} // namespace gestalo::core

namespace gestalo::ui {

class BeforeImagePane;
class ImageStrip;

class SmartSearchRunner final : public QObject {
    Q_OBJECT
public:
    // Follows the strip's requests for a search; all four outlive this.
    SmartSearchRunner(core::BitmapList& snapshots, const core::ProgramState& state, BeforeImagePane& before,
        ImageStrip& strip, QObject* parent = nullptr);
    // Cancels a running search and waits for its threads.
    ~SmartSearchRunner() override;

    // Searches what the panes show now, with the threshold of this moment.
    void run();
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    // The place in the strip of the picture found, -1 when none.
    void finished(int place);
    void cancelled();

private:
    void stopWorker();
    void progressed(unsigned generation, int compared, int total);
    void done(unsigned generation, int place, bool wasCancelled);

    core::BitmapList& m_snapshots;
    const core::ProgramState& m_state;
    BeforeImagePane& m_before;
    ImageStrip& m_strip;

    std::thread m_worker;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    // Results of a search replaced by a newer one are dropped.
    unsigned m_generation = 0;
    std::vector<int> m_searched;
    bool m_running = false;
};

} // namespace gestalo::ui
