// What code written against the EventLoop interface may rely on, checked on
// the Qt loop the program runs and on the manual loop the core tests run, so
// that a core test cannot pass on behaviour the program does not have.

#include "platform/fake/fake_platform.h"
#include "platform/qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace gestalo::platform;

// A loop and a way to let its time pass.
class LoopDriver {
public:
    virtual ~LoopDriver() = default;
    virtual EventLoop& loop() = 0;
    // Runs the loop until done() holds or the loop's time passed boundMs.
    virtual bool runUntil(const std::function<bool()>& done, int boundMs) = 0;
};

class ManualDriver final : public LoopDriver {
public:
    EventLoop& loop() override { return m_loop; }
    bool runUntil(const std::function<bool()>& done, int boundMs) override
    {
        for (int ms = 0; ms < boundMs && !done(); ++ms)
            m_loop.advance(1);
        return done();
    }

private:
    fake::ManualClock m_clock;
    fake::ManualEventLoop m_loop { m_clock };
};

class QtDriver final : public LoopDriver {
public:
    QtDriver()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "event_loop_contract_test";
            static char* argv[] = { name, nullptr };
            static QCoreApplication app(argc, argv);
        }
    }
    EventLoop& loop() override { return m_loop; }
    bool runUntil(const std::function<bool()>& done, int boundMs) override
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done() && elapsed.elapsed() < boundMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return done();
    }

private:
    QtEventLoop m_loop;
};

enum class LoopKind { Manual, Qt };
enum class Restart { SetIntervalMs, Start };

struct ContractCase {
    LoopKind loop;
    Restart restart;
};

std::string caseName(const ContractCase& c)
{
    return std::string(c.loop == LoopKind::Manual ? "Manual" : "Qt")
        + (c.restart == Restart::SetIntervalMs ? "SetIntervalMs" : "Start");
}

void PrintTo(const ContractCase& c, std::ostream* os) { *os << caseName(c); }

class TimerContract : public testing::TestWithParam<ContractCase> {
protected:
    TimerContract()
    {
        if (GetParam().loop == LoopKind::Manual)
            m_driver = std::make_unique<ManualDriver>();
        else
            m_driver = std::make_unique<QtDriver>();
    }

    std::unique_ptr<Timer> timer(const std::string& name, int intervalMs, bool singleShot)
    {
        auto made = m_driver->loop().createTimer();
        made->setIntervalMs(intervalMs);
        made->setSingleShot(singleShot);
        Timer* raw = made.get();
        made->setCallback([this, name, raw] {
            m_fired.push_back(name);
            raw->stop();
        });
        return made;
    }

    std::unique_ptr<LoopDriver> m_driver;
    std::vector<std::string> m_fired;
};

// A restarted timer counts its interval from the restart: told only by the
// order in which timers due at different times fire, never by a clock.
TEST_P(TimerContract, RestartedTimerCountsItsIntervalAfresh)
{
    auto restarted = timer("restarted", 300, false); // due at 300, or 500 once restarted at 200
    auto later = timer("later", 400, true);
    auto trigger = m_driver->loop().createTimer();
    trigger->setIntervalMs(200);
    trigger->setSingleShot(true);
    trigger->setCallback([&] {
        m_fired.push_back("trigger");
        if (GetParam().restart == Restart::SetIntervalMs)
            restarted->setIntervalMs(300);
        else
            restarted->start();
    });
    restarted->start();
    later->start();
    trigger->start();

    ASSERT_TRUE(m_driver->runUntil([&] { return m_fired.size() == 3; }, 10000));
    EXPECT_EQ(m_fired, (std::vector<std::string> { "trigger", "later", "restarted" }));
    EXPECT_EQ(restarted->intervalMs(), 300);
    EXPECT_FALSE(later->isActive());
}

// An untouched timer keeps its phase: the same set-up without the restart.
TEST_P(TimerContract, TimerLeftAloneFiresAtItsOwnTime)
{
    auto restarted = timer("restarted", 300, false);
    auto later = timer("later", 400, true);
    restarted->start();
    later->start();
    ASSERT_TRUE(m_driver->runUntil([&] { return m_fired.size() == 2; }, 10000));
    EXPECT_EQ(m_fired, (std::vector<std::string> { "restarted", "later" }));
}

INSTANTIATE_TEST_SUITE_P(Loops, TimerContract,
    testing::Values(ContractCase { LoopKind::Manual, Restart::SetIntervalMs },
        ContractCase { LoopKind::Manual, Restart::Start }, ContractCase { LoopKind::Qt, Restart::SetIntervalMs },
        ContractCase { LoopKind::Qt, Restart::Start }),
    [](const auto& info) { return caseName(info.param); });

} // namespace
