#pragma once

#include <functional>

// The main thread owns all device state, discovery, timers and the interface. Worker threads hand results back
// through these calls. A worker must never block on the main thread while the main thread may wait for that worker.
class MainThread final {
public:
    MainThread() = delete;

    // True on the thread of the application object (before one exists: the thread that started the program).
    static bool isMainThread();

    // Ends the program with a message naming the caller when called off the main thread.
    static void assertMainThread(const char* where);

    // Queues the function for the main thread's event loop and returns at once.
    static void runOnMain(std::function<void()> function);

    // Runs the function on the main thread and returns when it has run: inline when already there, otherwise queued
    // to the main event loop while the caller waits.
    static void runOnMainBlocking(std::function<void()> function);
};
