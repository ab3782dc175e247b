#pragma once

class Clock;
class NotificationCenter;
struct ProgramConfiguration;
class UserDefaults;

// The program's process-wide services, made once by runProgram() in this order and ended in reverse after the
// application delegate: the clock every timer reads, the notification centre the lights, the interface and the
// tracking glue talk through, the user's settings store and the deployment values, read once at launch. The delegate
// hands them on to everything it makes; tests make their own. Each outlives the delegate.
struct ApplicationServices final {
    Clock& clock;
    NotificationCenter& notificationCenter;
    UserDefaults& userDefaults;
    const ProgramConfiguration& configuration;
};
