#pragma once

#include "foundation/requests/RequestSendable.h"
#include "platform/Clock.h"
#include "usb/frames/USBDeviceConnectionError.h"
#include "usb/frames/USBMessageAssembler.h"

#include <QPointer>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>

class SerialQueue;
class USBDevice;

// The request transport of a light attached by USB. A request becomes one line of text (method, path with query,
// body) sent as frames in output reports; the framed reply becomes an HTTP-like status and body, so the layers
// above cannot tell a USB light from a networked one. Between requests the light's unsolicited reports are
// collected and handed to the report handler as an API path and a JSON body.
//
// Threads: send(), the completions and the report handler run on the main thread. The exchanges run one at a time
// on the connection's own thread "com.trandel.usb-serial.<location>": write the frames, then wait until the
// device's response timeout (whole seconds, counted by the clock from the first frame) for the reply. Frames arrive on
// the USB browser thread. What both threads share (which kind of frame is awaited, the reply and report being
// collected) is guarded by one lock.
//
// Frames carry no request identifier, so a reply cannot name its request. Each exchange therefore collects under
// a generation of its own: the reply state is emptied when an exchange starts and closed when it ends, and a frame
// arriving in between (a late reply to a request that timed out) is logged and dropped instead of being taken for
// the next exchange's reply.
//
// Destroying the connection drops the outstanding requests without calling their completions.
class USBDeviceConnection final : public RequestSendable {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(USBDeviceConnection)

public:
    // Receives each complete unsolicited report: the API path it names and its JSON body.
    using ReportHandler = std::function<void(RequestUrl url, const QByteArray& json)>;
    using ParsedReport = std::variant<std::pair<RequestUrl, QByteArray>, USBDeviceConnectionError>;

    // The clock outlives the connection.
    USBDeviceConnection(std::shared_ptr<USBDevice> device, Clock& clock, ReportHandler reportHandler,
                        QObject* parent = nullptr);
    ~USBDeviceConnection() override;

    const std::shared_ptr<USBDevice>& device() const { return m_device; }

    // Requests handed to send() whose completion has not run yet.
    qint64 queuedRequestCount() const { return m_queuedRequestCount; }

    // Always accepts; the completion runs once on the main thread, unless the connection is destroyed first.
    bool send(const std::shared_ptr<DeviceRequest>& request, Completion completion) override;

    // "<method> <path>[?<query>][ <body>]", the text a request travels as.
    static QByteArray requestText(const DeviceRequest& request);

    // The text of a complete unsolicited report, "<METHOD> <path> <json>", as the path and the JSON body.
    static ParsedReport responseFor(const QByteArray& report);

private:
    enum class Observation { none, reply, report };

    struct ReplyState {
        quint64 generation = 0;
        USBMessageAssembler frames;
        std::optional<USBDeviceConnectionError> error;
        bool complete = false;
    };

    struct ExchangeResult {
        std::optional<QByteArray> body;
        std::optional<HttpResponse> response;
        std::optional<TransportError> error;
    };

    ExchangeResult exchange(const DeviceRequest& request);
    ExchangeResult awaitReply(quint64 generation, Clock::TimePoint deadline);

    // On the browser thread, with m_mutex held.
    void handleInputReport(const QByteArray& report);
    void handleReplyFrame(const QByteArray& report);
    void handleReportFrame(const QByteArray& report);
    void addReportFrame(const USBResult& frame);

    const std::shared_ptr<USBDevice> m_device;
    Clock& m_clock;
    const ReportHandler m_reportHandler;
    // Made on the main thread, copied by the other threads to reach the connection only while it exists.
    const QPointer<USBDeviceConnection> m_self;
    qint64 m_queuedRequestCount = 0;

    std::mutex m_mutex;
    std::condition_variable m_replyArrived;
    Observation m_observation = Observation::none;
    quint64 m_generation = 0;
    ReplyState m_reply;
    USBMessageAssembler m_report;
    bool m_closing = false;

    int m_inputHandlerToken = 0;
    std::unique_ptr<SerialQueue> m_exchanges;
};
