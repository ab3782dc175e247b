/*
 * Answers writes from settings the test makes, and delivers input reports and removal through an
 * event loop on the device's thread. The lock guards the error numbers, the reply script and the
 * record, which the test and the writer share; the identity is constant and needs none.
 * sendInputReports() and unplug() wait for their handlers, so they must not be called on the
 * device's own thread.
 */
#include "tests/support/fakehid/FakeHidDevice.h"

#include <QMetaObject>

FakeHidDevice::FakeHidDevice() : FakeHidDevice(Identity{}) {}

FakeHidDevice::FakeHidDevice(Identity identity) : m_identity(std::move(identity)), m_threadContext(new QObject)
{
    m_thread.setObjectName(QStringLiteral("com.trandel.usb-browser"));
    m_threadContext->moveToThread(&m_thread);
    m_thread.start();
}

FakeHidDevice::~FakeHidDevice()
{
    // Waits for a delivery in progress, which uses this object, before the members go.
    m_thread.quit();
    m_thread.wait();
}

int FakeHidDevice::open()
{
    const std::lock_guard lock(m_mutex);
    return m_openError;
}

int FakeHidDevice::writeOutputReport(quint8 reportId, const QByteArray& data)
{
    ReplyScript script;
    {
        const std::lock_guard lock(m_mutex);
        // A failed write is neither recorded nor answered.
        if (m_writeError != 0) {
            return m_writeError;
        }
        m_written.emplace_back(reportId, data);
        script = m_script;
    }
    // Runs without the lock, so the script may itself call writtenReports() or set an error.
    const std::vector<QByteArray> replies = script ? script(data) : std::vector<QByteArray>();
    if (!replies.empty()) {
        QMetaObject::invokeMethod(m_threadContext.get(), [this, replies] {
            for (const QByteArray& report : replies) {
                deliverInputReport(report);
            }
        });
    }
    return 0;
}

void FakeHidDevice::setOpenError(int error)
{
    const std::lock_guard lock(m_mutex);
    m_openError = error;
}

void FakeHidDevice::setWriteError(int error)
{
    const std::lock_guard lock(m_mutex);
    m_writeError = error;
}

void FakeHidDevice::setReplyScript(ReplyScript script)
{
    const std::lock_guard lock(m_mutex);
    m_script = std::move(script);
}

std::vector<std::pair<quint8, QByteArray>> FakeHidDevice::writtenReports() const
{
    const std::lock_guard lock(m_mutex);
    return m_written;
}

void FakeHidDevice::sendInputReports(const std::vector<QByteArray>& reports)
{
    // The reports can be captured by reference because the call returns after the loop is done.
    onDeviceThread([this, &reports] {
        for (const QByteArray& report : reports) {
            deliverInputReport(report);
        }
    });
}

void FakeHidDevice::unplug()
{
    onDeviceThread([this] { deliverRemoval(); });
}

void FakeHidDevice::onDeviceThread(const std::function<void()>& function)
{
    QMetaObject::invokeMethod(m_threadContext.get(), function, Qt::BlockingQueuedConnection);
}
