#include "ui/common/background_job.h"

#include <QThreadPool>

namespace gestalo::ui {

BackgroundJob::BackgroundJob(std::function<void(const JobProgress&)> work)
    : m_work(std::move(work))
{
}

void BackgroundJob::start()
{
    m_running = true;
    // The job has no parent and deletes itself only after its end has been
    // delivered, so the pool thread may always post to it.
    QThreadPool::globalInstance()->start([this] {
        const JobProgress report = [this](int done, int total) {
            QMetaObject::invokeMethod(
                this, [this, done, total] { emit progress(done, total); }, Qt::QueuedConnection);
        };
        std::exception_ptr error;
        try {
            m_work(report);
        } catch (...) {
            error = std::current_exception();
        }
        // Queued after every progress report.
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                m_running = false;
                if (error)
                    emit failed(error);
                else
                    emit finished();
                deleteLater();
            },
            Qt::QueuedConnection);
    });
}

} // namespace gestalo::ui
