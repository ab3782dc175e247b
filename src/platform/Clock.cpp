#include "platform/Clock.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

using RealMilliseconds = std::chrono::duration<double, std::milli>;

// Worker threads read the clock too (USB exchanges scale their waits), so its state sits behind a lock. Scaled time
// is kept piecewise: a change of scale starts a new piece where the last one ended, so now() never jumps back.
struct ClockState {
    std::mutex mutex;
    double scale = 1.0;
    std::chrono::steady_clock::time_point pieceStart = std::chrono::steady_clock::now();
    double scaledAtPieceStart = 0.0;

    double scaledNow(std::chrono::steady_clock::time_point realNow) const
    {
        return scaledAtPieceStart + RealMilliseconds(realNow - pieceStart).count() / scale;
    }
};

// Clamped so that extreme factors cannot overflow the conversion to an integer.
qint64 clampedMilliseconds(double milliseconds)
{
    constexpr double limit = static_cast<double>(std::numeric_limits<qint64>::max() / 2);
    return static_cast<qint64>(std::clamp(milliseconds, -limit, limit));
}

ClockState& state()
{
    static ClockState instance;
    return instance;
}

} // namespace

void Clock::setScale(double scale)
{
    // A zero, negative or infinite factor would make now() meaningless and every wait either endless or instant.
    if (!std::isfinite(scale) || scale <= 0.0) {
        qFatal("Clock::setScale needs a positive, finite factor (got %f)", scale);
    }
    ClockState& clock = state();
    const std::lock_guard lock(clock.mutex);
    const auto realNow = std::chrono::steady_clock::now();
    clock.scaledAtPieceStart = clock.scaledNow(realNow);
    clock.pieceStart = realNow;
    clock.scale = scale;
}

double Clock::scale()
{
    ClockState& clock = state();
    const std::lock_guard lock(clock.mutex);
    return clock.scale;
}

Clock::Milliseconds Clock::scaled(Milliseconds duration)
{
    return Milliseconds(clampedMilliseconds(std::round(static_cast<double>(duration.count()) * scale())));
}

void Clock::singleShot(Milliseconds delay, const QObject* context, std::function<void()> function)
{
    // QTimer counts in int milliseconds; longer waits (about 24 days) are capped, and negative ones run at once.
    const auto milliseconds = std::clamp<Milliseconds::rep>(scaled(delay).count(), 0, std::numeric_limits<int>::max());
    QTimer::singleShot(static_cast<int>(milliseconds), context, std::move(function));
}

qint64 Clock::now()
{
    ClockState& clock = state();
    const std::lock_guard lock(clock.mutex);
    return clampedMilliseconds(clock.scaledNow(std::chrono::steady_clock::now()));
}
