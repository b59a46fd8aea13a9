#pragma once

// Long work (project save and open, slide export) off the user-interface
// thread. The work runs on the shared thread pool; its progress and its end
// come back as signals on the thread that started it, so windows repaint,
// no event loop is nested, and the caller continues in a slot.

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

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

// Runs work on a worker thread while the main thread keeps handling events,
// so windows repaint and progress shows; returns when work has finished and
// rethrows what it threw. onProgress runs on the main thread. The caller
// keeps the operator from editing what work reads (a modal progress window).
// Prefer BackgroundJob, which needs no nested event loop.
template <class Result>
Result runInBackground(const std::function<Result(const JobProgress&)>& work, const JobProgress& onProgress)
{
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    std::optional<Result> result;
    std::exception_ptr error;
    auto report = [&onProgress, guard](int done, int total) {
        QMetaObject::invokeMethod(
            qApp,
            [&onProgress, guard, done, total] {
                if (guard && onProgress)
                    onProgress(done, total);
            },
            Qt::QueuedConnection);
    };
    std::thread worker([&] {
        try {
            result.emplace(work(report));
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    // Progress posted just before the end must not outlive this frame.
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

} // namespace gestalo::ui
