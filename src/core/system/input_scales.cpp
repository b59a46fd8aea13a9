#include "core/system/input_scales.h"

#include <algorithm>
#include <cmath>

namespace gestalo::core {

namespace {

constexpr int kMaxSpeed = 31;
constexpr double kSlowestCps = 2.5;
constexpr double kFastestCps = 30.0;

} // namespace

double keyboardSpeedToCharsPerSecond(int speed)
{
    speed = std::clamp(speed, 0, kMaxSpeed);
    return kSlowestCps + speed * (kFastestCps - kSlowestCps) / kMaxSpeed;
}

int keyboardSpeedToIntervalMs(int speed)
{
    return static_cast<int>(std::lround(1000.0 / keyboardSpeedToCharsPerSecond(speed)));
}

int keyboardSpeedFromIntervalMs(int intervalMs)
{
    if (intervalMs <= 0)
        return kMaxSpeed;
    const double cps = 1000.0 / intervalMs;
    const long speed = std::lround((cps - kSlowestCps) * kMaxSpeed / (kFastestCps - kSlowestCps));
    return static_cast<int>(std::clamp<long>(speed, 0, kMaxSpeed));
}

int keyboardDelayToMs(int delay) { return 250 * (std::clamp(delay, 0, 3) + 1); }

int keyboardDelayFromMs(int delayMs)
{
    const long delay = std::lround((delayMs - 250) / 250.0);
    return static_cast<int>(std::clamp<long>(delay, 0, 3));
}

std::optional<platform::PointerControl> pointerControlForAcceleration(
    const std::string& level, const platform::PointerControl& current)
{
    platform::PointerControl control = current;
    control.accelDenominator = 1;
    if (level == "0")
        control.accelNumerator = 1;
    else if (level == "1")
        control.accelNumerator = 2;
    else if (level == "2")
        control.accelNumerator = 4;
    else
        return std::nullopt;
    return control;
}

std::string accelerationFromPointerControl(const platform::PointerControl& control)
{
    if (control.accelDenominator <= 0 || control.accelNumerator <= 0)
        return "0";
    const double factor = static_cast<double>(control.accelNumerator) / control.accelDenominator;
    // Midpoints on the doubling scale: x1.41 and x2.83.
    if (factor < std::sqrt(2.0))
        return "0";
    if (factor < 2.0 * std::sqrt(2.0))
        return "1";
    return "2";
}

int keyboardTypeFromModel(const std::string& xkbModel)
{
    if (xkbModel.starts_with("jp") || xkbModel.find("106") != std::string::npos)
        return 7;
    if (xkbModel.starts_with("pc"))
        return 4;
    return 8;
}

unsigned accessTimeOutFlags(bool timeOut, bool feedBack) { return (timeOut ? 1u : 0u) + (feedBack ? 2u : 0u); }

platform::AccessTimeout accessTimeoutFor(bool timeOut, bool feedBack, int timeOutMs)
{
    platform::AccessTimeout timeout;
    timeout.enabled = timeOut;
    timeout.feedback = feedBack;
    timeout.timeoutSec = timeOutMs <= 0 ? 0 : std::max(1, (timeOutMs + 999) / 1000);
    return timeout;
}

} // namespace gestalo::core
