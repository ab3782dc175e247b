#pragma once

#include <chrono>
#include <functional>
#include <memory>

class Clock;
class Preferences;
class Timer;

// The device manager's repeating update tick. Its interval is the user default "devicesUpdateTimerInterval", read
// once and kept within the range a tick can run at (a broken value is corrected and logged rather than ending the
// program: the user can set it). Main thread only.
class DeviceUpdateTimer final {
public:
    // The clock outlives the timer.
    DeviceUpdateTimer(Clock& clock, const Preferences& preferences);
    ~DeviceUpdateTimer();
    DeviceUpdateTimer(const DeviceUpdateTimer&) = delete;
    DeviceUpdateTimer& operator=(const DeviceUpdateTimer&) = delete;
    DeviceUpdateTimer(DeviceUpdateTimer&&) = delete;
    DeviceUpdateTimer& operator=(DeviceUpdateTimer&&) = delete;

    std::chrono::duration<double> interval() const { return m_interval; }
    // Calls the tick at every interval until stop().
    void start(std::function<void()> tick);
    void stop();
    bool isRunning() const { return m_timer != nullptr; }

private:
    Clock& m_clock;
    std::chrono::duration<double> m_interval;
    std::unique_ptr<Timer> m_timer;
};
