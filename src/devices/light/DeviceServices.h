#pragma once

class Clock;

// What the device manager and its lights use of the program around them, handed to the manager by reference and
// read by each light through its manager. The program makes the real ones (src/app); tests make their own. Every
// service outlives the manager and its lights.
struct DeviceServices final {
    // Every timer and time-out of the lights, their pingers, transports and updaters, and the manager's tick.
    Clock& clock;
};
