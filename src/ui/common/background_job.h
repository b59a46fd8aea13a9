#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>
#include <thread>

namespace gestalo::ui {

using JobProgress = std::function<void(int done, int total)>;

// Runs work on a worker thread while the main thread keeps handling events,
// so windows repaint and progress shows; returns when work has finished and
// rethrows what it threw. onProgress runs on the main thread. The caller
// keeps the operator from editing what work reads (a modal progress window).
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
