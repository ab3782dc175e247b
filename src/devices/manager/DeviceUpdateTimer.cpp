#include "devices/manager/DeviceUpdateTimer.h"

#include "foundation/config/Preferences.h"
#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "platform/Timer.h"

#include <algorithm>
#include <cmath>

namespace {

using Seconds = std::chrono::duration<double>;

// Ticks closer together than this only burn time: the lights cannot answer that fast.
constexpr Seconds minimumUpdateInterval{0.02};
// Keeps the timer's millisecond count within range for any stored number.
constexpr Seconds maximumUpdateInterval = std::chrono::hours(24);

Seconds updateIntervalFromDefaults(const Preferences& preferences)
{
    const double stored = preferences.doubleValue(DefaultsKey::devicesUpdateTimerInterval);
    // An interval of 0.01 s or less (or no number at all) would flood the lights with ticks.
    if (!(stored > 0.01)) {
        LD_LOG(Error, General,
               QStringLiteral("device update time interval too short (%1 s), using %2 s")
                   .arg(stored)
                   .arg(minimumUpdateInterval.count()));
        return minimumUpdateInterval;
    }
    if (stored > maximumUpdateInterval.count()) {
        LD_LOG(Error, General,
               QStringLiteral("device update time interval too long (%1 s), using %2 s")
                   .arg(stored)
                   .arg(maximumUpdateInterval.count()));
        return maximumUpdateInterval;
    }
    return Seconds(stored);
}

} // namespace

DeviceUpdateTimer::DeviceUpdateTimer(Clock& clock, const Preferences& preferences)
    : m_clock(clock), m_interval(updateIntervalFromDefaults(preferences))
{
}

DeviceUpdateTimer::~DeviceUpdateTimer() = default;

void DeviceUpdateTimer::start(std::function<void()> tick)
{
    m_timer = m_clock.createTimer(Timer::Mode::repeating);
    QObject::connect(m_timer.get(), &Timer::timeout, m_timer.get(), std::move(tick));
    m_timer->start(std::max(Clock::Milliseconds(std::llround(m_interval.count() * 1000.0)), Clock::Milliseconds(1)));
}

void DeviceUpdateTimer::stop()
{
    m_timer.reset();
}
