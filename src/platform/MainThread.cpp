/*
 * Takes the application object's thread as the main thread and hands functions to that object's
 * event loop, queued or blocking. Handing over needs the application object and ends the program
 * without one, but a blocking call already on the main thread runs without it.
 */
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>

#include <thread>

namespace {

// Static initialisation runs on the thread that starts the program, before any worker exists.
const std::thread::id initialThread = std::this_thread::get_id();

QCoreApplication& application(const char* where)
{
    QCoreApplication* instance = QCoreApplication::instance();
    if (instance == nullptr) {
        qFatal("%s needs an application object", where);
    }
    return *instance;
}

} // namespace

bool MainThread::isMainThread()
{
    if (const QCoreApplication* instance = QCoreApplication::instance()) {
        return QThread::currentThread() == instance->thread();
    }
    return std::this_thread::get_id() == initialThread;
}

void MainThread::assertMainThread(const char* where)
{
    if (!isMainThread()) {
        qFatal("%s must run on the main thread", where);
    }
}

void MainThread::runOnMain(std::function<void()> function)
{
    QMetaObject::invokeMethod(&application("MainThread::runOnMain"), std::move(function), Qt::QueuedConnection);
}

void MainThread::runOnMainBlocking(std::function<void()> function)
{
    // A blocking queued call to the caller's own thread would deadlock, so the function runs
    // inline here.
    if (isMainThread()) {
        function();
        return;
    }
    QMetaObject::invokeMethod(&application("MainThread::runOnMainBlocking"), std::move(function),
                              Qt::BlockingQueuedConnection);
}
