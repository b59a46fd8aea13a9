#include "ui/common/background_job.h"

#include "core/base/error.h"
#include "ui/ui_test_app.h"

#include <QTest>

#include <gtest/gtest.h>

#include <future>

namespace gestalo::ui {
namespace {

struct Outcome {
    std::vector<std::pair<int, int>> progress;
    std::optional<int> result;
    std::string failure;
    bool ended() const { return result || !failure.empty(); }
};

BackgroundJob* runInto(QObject& context, Outcome& outcome, std::function<int(const JobProgress&)> work)
{
    return BackgroundJob::run<int>(
        &context, std::move(work), [&outcome](int done, int total) { outcome.progress.emplace_back(done, total); },
        [&outcome](int value) { outcome.result = value; },
        [&outcome](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const core::Error& thrown) {
                outcome.failure = thrown.what();
            }
        });
}

TEST(BackgroundJobTest, StartReturnsAtOnceAndTheResultFollowsItsProgress)
{
    test::testApplication();
    QObject context;
    Outcome outcome;
    std::promise<void> released;
    std::shared_future<void> release = released.get_future().share();
    runInto(context, outcome, [release](const JobProgress& progress) {
        // Waits for the calling thread: a job that blocked it would never end.
        release.wait();
        progress(1, 2);
        progress(2, 2);
        return 42;
    });
    EXPECT_FALSE(outcome.ended());
    released.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.ended(); }));
    EXPECT_EQ(outcome.result, 42);
    EXPECT_EQ(outcome.progress, (std::vector<std::pair<int, int>> { { 1, 2 }, { 2, 2 } }));
}

TEST(BackgroundJobTest, WhatTheWorkThrowsArrivesAsFailure)
{
    test::testApplication();
    QObject context;
    Outcome outcome;
    runInto(context, outcome, [](const JobProgress&) -> int { throw core::Error("disk full"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.ended(); }));
    EXPECT_EQ(outcome.failure, "disk full");
    EXPECT_FALSE(outcome.result);
}

TEST(BackgroundJobTest, NothingReachesAContextThatIsGone)
{
    test::testApplication();
    Outcome outcome;
    std::promise<void> released;
    std::shared_future<void> release = released.get_future().share();
    QPointer<BackgroundJob> job;
    {
        QObject context;
        job = runInto(context, outcome, [release](const JobProgress& progress) {
            release.wait();
            progress(1, 1);
            return 1;
        });
    }
    released.set_value();
    // The job still ends and deletes itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }));
    EXPECT_FALSE(outcome.ended());
    EXPECT_TRUE(outcome.progress.empty());
}

} // namespace
} // namespace gestalo::ui
