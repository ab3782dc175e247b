#pragma once

#include "tests/support/fakehid/FakeHidBrowser.h"
#include "tests/support/fakehid/FakeHidDevice.h"
#include "tests/support/lightsim/LightApi.h"
#include "tests/support/lightsim/RecordedRequest.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <mutex>

// A light attached by USB for tests: the simulated light's API behind a fake HID device. Each request arrives as
// frames of request text on the exchange thread, is reassembled there and answered on the main thread with
// framed replies whose type carries the status; the light can also push reports (type 8). A taken firmware execute
// unplugs the device and, after the restart time, plugs in a new one of the same identity that reports the
// installed build, as a light that reboots drops off the bus and comes back.
class UsbSimulatedLight final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UsbSimulatedLight)

public:
    UsbSimulatedLight(FakeHidBrowser& browser, const QString& product, const QString& serialNumber,
                      FakeHidDevice::Identity identity, QObject* parent = nullptr);
    ~UsbSimulatedLight() override;

    // Plugs the light's device into the browser.
    void plug();
    void unplug();

    const std::shared_ptr<FakeHidDevice>& device() const { return m_device; }
    LightApi& api() { return m_api; }
    int restarts() const { return m_restarts; }
    void setRestartDuration(std::chrono::milliseconds duration) { m_restartDuration = duration; }
    // A light that takes the execute request leaves the bus at once, before its reply is sent (which is then lost
    // with the device), instead of just after it.
    void setLeavesBeforeExecuteReply(bool leaves) { m_leavesBeforeExecuteReply = leaves; }

    // The requests received, in order; "/status" has the method "GET".
    const QList<RecordedRequest>& requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const;

    // Sends "<method> <path> <json>" as a report of type 8, cut into frames.
    void push(const QByteArray& method, const QString& path, const QByteArray& json);

private:
    struct Inbox;

    void attach(std::shared_ptr<FakeHidDevice> device);
    void answer(const QByteArray& text, bool statusRequest);
    void send(quint8 type, const QByteArray& payload);

    FakeHidBrowser& m_browser;
    LightApi m_api;
    const FakeHidDevice::Identity m_identity;
    std::shared_ptr<FakeHidDevice> m_device;
    std::shared_ptr<Inbox> m_inbox;
    QList<RecordedRequest> m_requests;
    std::chrono::milliseconds m_restartDuration{50};
    int m_restarts = 0;
    bool m_leavesBeforeExecuteReply = false;
};
