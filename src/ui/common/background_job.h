#pragma once

// Long work (project save and open, slide export) off the user-interface
// thread. The work runs on the shared thread pool; its progress and its end
// come back as signals on the thread that started it, so windows repaint,
// no event loop is nested, and the caller continues in a slot.

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace gestalo::ui {

using JobProgress = std::function<void(int done, int total)>;

class BackgroundJob final : public QObject {
    Q_OBJECT
public:
    // work runs on a pool thread and must touch no widget; what it throws
    // is handed to failed. The job deletes itself after finished or failed.
    explicit BackgroundJob(std::function<void(const JobProgress&)> work);
    void start();
    bool isRunning() const { return m_running; }

    // A job whose work returns a value: onFinished receives it, onFailed
    // what the work threw (rethrow it to read it). Both run on the calling
    // thread and only while context lives. Returns the started job.
    template <class Result>
    static BackgroundJob* run(QObject* context, std::function<Result(const JobProgress&)> work,
        const JobProgress& onProgress, std::function<void(Result)> onFinished,
        std::function<void(std::exception_ptr)> onFailed);

signals:
    void progress(int done, int total);
    void finished();
    void failed(std::exception_ptr error);

private:
    std::function<void(const JobProgress&)> m_work;
    bool m_running = false;
};

template <class Result>
BackgroundJob* BackgroundJob::run(QObject* context, std::function<Result(const JobProgress&)> work,
    const JobProgress& onProgress, std::function<void(Result)> onFinished,
    std::function<void(std::exception_ptr)> onFailed)
{
    auto result = std::make_shared<std::optional<Result>>();
    auto* job = new BackgroundJob(
        [work = std::move(work), result](const JobProgress& progress) { result->emplace(work(progress)); });
    if (onProgress)
        connect(job, &BackgroundJob::progress, context, onProgress);
    connect(job, &BackgroundJob::finished, context,
        [result, onFinished = std::move(onFinished)] { onFinished(std::move(**result)); });
    connect(job, &BackgroundJob::failed, context, std::move(onFailed));
    job->start();
    return job;
}

} // namespace gestalo::ui
