/*
 * Keeps the list of plugged devices and hands each to the arrival handler on the browser's thread,
 * while the caller waits. start() and plug() both go through announce(), which does nothing while
 * the browser is stopped; the list outlasts stop(), so a new start() announces the devices again.
 */
#include "tests/support/fakehid/FakeHidBrowser.h"

#include <QMetaObject>

#include <algorithm>

FakeHidBrowser::FakeHidBrowser() = default;

FakeHidBrowser::~FakeHidBrowser()
{
    stop();
}

void FakeHidBrowser::start(ArrivalHandler arrived)
{
    stop();
    m_threadContext = std::make_unique<QObject>();
    m_thread.setObjectName(QStringLiteral("com.trandel.usb-browser"));
    m_threadContext->moveToThread(&m_thread);
    m_thread.start();
    // The list is copied so that the lock is free during announce(): the browser's thread takes it
    // too, while the caller waits for that thread.
    std::vector<std::shared_ptr<FakeHidDevice>> present;
    {
        const std::lock_guard lock(m_mutex);
        m_arrived = std::move(arrived);
        present = m_plugged;
    }
    for (const auto& device : present) {
        announce(device);
    }
}

void FakeHidBrowser::stop()
{
    if (!m_threadContext) {
        return;
    }
    m_thread.quit();
    m_thread.wait();
    m_threadContext.reset();
    const std::lock_guard lock(m_mutex);
    m_arrived = nullptr;
}

void FakeHidBrowser::plug(const std::shared_ptr<FakeHidDevice>& device)
{
    {
        const std::lock_guard lock(m_mutex);
        m_plugged.push_back(device);
    }
    announce(device);
}

void FakeHidBrowser::unplug(const std::shared_ptr<FakeHidDevice>& device)
{
    {
        const std::lock_guard lock(m_mutex);
        std::erase(m_plugged, device);
    }
    device->unplug();
}

void FakeHidBrowser::announce(const std::shared_ptr<FakeHidDevice>& device)
{
    if (!m_threadContext) {
        return;
    }
    // Must not be reached from the browser's own thread, which would then wait for itself.
    QMetaObject::invokeMethod(
        m_threadContext.get(),
        [this, device] {
            ArrivalHandler arrived;
            {
                const std::lock_guard lock(m_mutex);
                arrived = m_arrived;
            }
            if (arrived) {
                arrived(device);
            }
        },
        Qt::BlockingQueuedConnection);
}
