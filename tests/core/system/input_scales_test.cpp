#include "core/system/input_scales.h"

#include <gtest/gtest.h>

using namespace gestalo;
using platform::PointerControl;

namespace {

TEST(KeyboardSpeedScale, EndsAndMiddleMapOntoRepeatIntervals)
{
    struct Case {
        int speed;
        int intervalMs;
    };
    // 2.5 per second is 400 ms apart, 30 per second 33 ms; beyond the ends is clamped.
    for (const Case c : { Case { 0, 400 }, Case { 15, 63 }, Case { 31, 33 }, Case { -5, 400 }, Case { 99, 33 } }) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(core::keyboardSpeedToIntervalMs(c.speed), c.intervalMs);
    }
}

TEST(KeyboardSpeedScale, EverySpeedSurvivesTheDesktopRoundTrip)
{
    // The desktop keeps whole milliseconds: a speed set must read back as itself.
    for (int speed = 0; speed <= 31; ++speed)
        EXPECT_EQ(core::keyboardSpeedFromIntervalMs(core::keyboardSpeedToIntervalMs(speed)), speed) << speed;
}

TEST(KeyboardSpeedScale, ForeignIntervalsReadAsTheNearestSpeed)
{
    struct Case {
        int intervalMs;
        int speed;
    };
    // 40 ms (xset's default rate 25) is 25 per second; 1000 ms and 0 ms lie beyond the ends.
    for (const Case c : { Case { 40, 25 }, Case { 1000, 0 }, Case { 0, 31 }, Case { 10, 31 } }) {
        SCOPED_TRACE(c.intervalMs);
        EXPECT_EQ(core::keyboardSpeedFromIntervalMs(c.intervalMs), c.speed);
    }
}

TEST(KeyboardDelayScale, StepsOfAQuarterSecond)
{
    struct Case {
        int delay;
        int ms;
    };
    for (const Case c : { Case { 0, 250 }, Case { 1, 500 }, Case { 2, 750 }, Case { 3, 1000 } }) {
        EXPECT_EQ(core::keyboardDelayToMs(c.delay), c.ms);
        EXPECT_EQ(core::keyboardDelayFromMs(c.ms), c.delay);
    }
    // Other desktops' delays read as the nearest step (Xvfb starts at 660 ms).
    EXPECT_EQ(core::keyboardDelayFromMs(660), 2);
    EXPECT_EQ(core::keyboardDelayFromMs(100), 0);
    EXPECT_EQ(core::keyboardDelayFromMs(5000), 3);
}

TEST(AccelerationScale, LevelsSetTheFactorAndKeepTheThreshold)
{
    const PointerControl current { 3, 2, 7 };
    struct Case {
        const char* level;
        int numerator;
    };
    for (const Case c : { Case { "0", 1 }, Case { "1", 2 }, Case { "2", 4 } }) {
        SCOPED_TRACE(c.level);
        const auto control = core::pointerControlForAcceleration(c.level, current);
        ASSERT_TRUE(control);
        EXPECT_EQ(*control, (PointerControl { c.numerator, 1, 7 }));
        EXPECT_EQ(core::accelerationFromPointerControl(*control), c.level);
    }
    for (const char* level : { "", "3", "x", "01" })
        EXPECT_FALSE(core::pointerControlForAcceleration(level, current)) << level;
}

TEST(AccelerationScale, ForeignFactorsReadAsTheNearestLevel)
{
    struct Case {
        PointerControl control;
        const char* level;
    };
    for (const Case c :
        { Case { { 1, 1, 4 }, "0" }, Case { { 5, 4, 4 }, "0" }, Case { { 3, 2, 4 }, "1" }, Case { { 2, 1, 4 }, "1" },
            Case { { 3, 1, 4 }, "2" }, Case { { 10, 1, 4 }, "2" }, Case { { 1, 0, 4 }, "0" } }) {
        EXPECT_EQ(core::accelerationFromPointerControl(c.control), c.level)
            << c.control.accelNumerator << "/" << c.control.accelDenominator;
    }
}

TEST(KeyboardType, FromTheKeymapModel)
{
    struct Case {
        const char* model;
        int type;
    };
    for (const Case c : { Case { "pc105", 4 }, Case { "pc104", 4 }, Case { "pc101", 4 }, Case { "jp106", 7 },
             Case { "macintosh", 8 }, Case { "", 8 } }) {
        EXPECT_EQ(core::keyboardTypeFromModel(c.model), c.type) << c.model;
    }
}

TEST(AccessTimeOut, FlagsAndWholeSeconds)
{
    EXPECT_EQ(core::accessTimeOutFlags(false, false), 0u);
    EXPECT_EQ(core::accessTimeOutFlags(true, false), 1u);
    EXPECT_EQ(core::accessTimeOutFlags(false, true), 2u);
    EXPECT_EQ(core::accessTimeOutFlags(true, true), 3u);

    struct Case {
        int ms;
        int seconds;
    };
    // "Disable all" asks for 1 ms: the desktop's shortest time-out is a second.
    for (const Case c : { Case { 1, 1 }, Case { 1000, 1 }, Case { 1001, 2 }, Case { 300000, 300 }, Case { 0, 0 } })
        EXPECT_EQ(core::accessTimeoutFor(true, true, c.ms).timeoutSec, c.seconds) << c.ms;
    const auto timeout = core::accessTimeoutFor(false, true, 5000);
    EXPECT_FALSE(timeout.enabled);
    EXPECT_TRUE(timeout.feedback);
}

} // namespace
