/*
 * Sends requests to a USB light as output reports, matches each with its reply, and passes on the
 * notifications the light sends unasked. send() queues an exchange() on a serial queue, where the
 * frames are written and awaitReply() sleeps until handleInputReport(), on the thread that
 * delivers the reports, has gathered the reply or met an error. m_observation tells that handler
 * whether an exchange is under way; it and the reply state are guarded by m_mutex. Completions and
 * the report handler run on the main thread.
 */
#include "usb/connection/USBDeviceConnection.h"

#include "foundation/logging/Logger.h"
#include "foundation/requests/Utf8Text.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "usb/connection/SerialQueue.h"
#include "usb/frames/USBCommand.h"
#include "usb/hid/HidDevice.h"
#include "usb/hid/USBDevice.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

namespace {

constexpr qint64 highQueuedRequestCount = 10;
// Output reports carry no report identifier.
constexpr quint8 reportId = 0;

// The response timeout counts in whole seconds; the fraction is dropped.
std::chrono::milliseconds wholeSeconds(USBDevice::Seconds timeout)
{
    const double seconds = timeout.count();
    // Written as a negation so that NaN gives zero too, as zero and negative values do.
    if (!(seconds > 0.0)) {
        return std::chrono::milliseconds(0);
    }
    // The cap of a day keeps a huge or infinite timeout within the range of the integer
    // conversion. 2.9 gives 2 s, and 0.5 gives 0.
    constexpr double day = 24 * 60 * 60;
    return std::chrono::seconds(static_cast<qint64>(std::min(seconds, day)));
}

// Covers the two outcomes in which frames are lost; for the others nothing is logged.
void logRefusedFrame(USBMessageAssembler::Outcome outcome, const USBResult& frame)
{
    if (outcome == USBMessageAssembler::Outcome::refused) {
        LD_LOG(Error, Usb, QStringLiteral("dropping USB frame %1 of %2").arg(frame.index()).arg(frame.count()));
    } else if (outcome == USBMessageAssembler::Outcome::abandoned) {
        LD_LOG(Error, Usb,
               QStringLiteral("dropping USB message without an end after %1 frames")
                   .arg(USBMessageAssembler::maximumFrameCount));
    }
}

} // namespace

USBDeviceConnection::USBDeviceConnection(std::shared_ptr<USBDevice> device, Clock& clock, ReportHandler reportHandler,
                                         QObject* parent)
    : RequestSendable(parent), m_device(std::move(device)), m_clock(clock), m_reportHandler(std::move(reportHandler)),
      m_self(this)
{
    // Reports may arrive from here on, before the queue below exists; handling them does not touch
    // the queue.
    m_inputHandlerToken =
        m_device->device()->addInputReportHandler([this](const QByteArray& report) { handleInputReport(report); });
    m_exchanges = std::make_unique<SerialQueue>(QStringLiteral("com.trandel.usb-serial.%1").arg(m_device->id()));
}

USBDeviceConnection::~USBDeviceConnection()
{
    // Once the handler is removed no frame handler is running or will run.
    m_device->device()->removeHandler(m_inputHandlerToken);
    {
        // Set under the lock, so that awaitReply() cannot miss it between testing its condition
        // and going to sleep.
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_replyArrived.notify_all();
    // Drops the requests still queued and joins the thread. This comes after the flag and the
    // wake-up, or it would last until the running exchange got its reply or reached its deadline.
    m_exchanges.reset();
}

// Returning true means that the request is queued, not that it was sent; a failure arrives through
// the completion. The completion is not called when the connection is destroyed first.
bool USBDeviceConnection::send(const std::shared_ptr<DeviceRequest>& request, Completion completion)
{
    MainThread::assertMainThread("USBDeviceConnection::send");
    if (isInSendLogList(*request)) {
        logWillSendRequest(*request, request->data());
    }
    ++m_queuedRequestCount;
    // Only a warning, first given at the eleventh request; the request is queued all the same.
    if (m_queuedRequestCount > highQueuedRequestCount) {
        LD_LOG(Error, Usb, QStringLiteral("queued USB request count is very high (%1)").arg(m_queuedRequestCount));
    }
    // The job may use the bare this, because the destructor joins the queue's thread before any
    // member goes. The step on the main thread can outlast the connection and therefore goes
    // through m_self.
    m_exchanges->async([this, request, completion = std::move(completion)] {
        ExchangeResult result = exchange(*request);
        MainThread::runOnMain([self = m_self, completion, result = std::move(result)] {
            if (!self) {
                return;
            }
            completion(result.body, result.response, result.error);
            // Tested again because the completion may have destroyed the connection. A request
            // counts as queued until its completion has returned.
            if (self) {
                --self->m_queuedRequestCount;
            }
        });
    });
    return true;
}

// Builds one line such as "PUT /path?a=1 {...}". Path and query are fully encoded and so contain
// no blanks, which leaves the second blank to mark the start of the body.
QByteArray USBDeviceConnection::requestText(const DeviceRequest& request)
{
    QByteArray text = rawValue(request.method()).toUtf8();
    text.append(' ').append(request.url().path(QUrl::FullyEncoded).toUtf8());
    if (request.url().hasQuery()) {
        text.append('?').append(request.url().query(QUrl::FullyEncoded).toUtf8());
    }
    if (request.data()) {
        text.append(' ').append(*request.data());
    }
    return text;
}

// Splits a report into method, path and body, the form that requestText() writes. The path ends at
// the next blank while the body may contain more of them; the body may be empty, but the blank
// before it is required. The method is only logged.
USBDeviceConnection::ParsedReport USBDeviceConnection::responseFor(const QByteArray& report)
{
    const std::optional<QString> text = utf8Text(report);
    if (!text) {
        return USBDeviceConnectionError::reportFormat(QStringLiteral("Could not create string"));
    }
    // Made per report: reports are rare, and this keeps the pattern off the threads' shared state.
    const QRegularExpression pattern(QStringLiteral("^([A-Z]+) ([^ ]+) (.*)$"));
    const QRegularExpressionMatch match = pattern.match(*text);
    if (!match.hasMatch()) {
        return USBDeviceConnectionError::reportFormat(QStringLiteral("Report does not match reqular expression"));
    }
    const QString path = match.captured(2);
    const std::optional<RequestUrl> url = requestUrlFromRawValue(path);
    if (!url) {
        return USBDeviceConnectionError::reportFormat(QStringLiteral("Unknown endpoint ") + path);
    }
    LD_LOG(Debug, Usb, QStringLiteral("Received report for %1 %2").arg(match.captured(1), path));
    return std::pair{*url, match.captured(3).toUtf8()};
}

// Runs on the queue's thread, one request at a time, which is why a single reply state is enough.
USBDeviceConnection::ExchangeResult USBDeviceConnection::exchange(const DeviceRequest& request)
{
    const qint64 reportSize = m_device->reportSize();
    // The status request has a command of its own; the others are sent as text divided into frames
    // that fit the device's report size.
    const std::optional<std::vector<USBCommand>> commands =
        request.requestUrl() == RequestUrl::usbStatus ? std::optional(std::vector{USBCommand::status()})
                                                      : USBCommand::jsonCommands(requestText(request), reportSize);
    // Reports of 7 bytes or less cannot carry a reply, and a text needing more than 254 frames cannot be sent:
    // both fail as a report too long for the device would.
    if (!commands || reportSize <= USBCommand::frameOverhead) {
        return {std::nullopt, std::nullopt, USBDeviceConnectionError::ioKit(EMSGSIZE).transportError()};
    }

    // The response timeout counts from the first frame written.
    const Clock::TimePoint deadline = m_clock.now() + wholeSeconds(m_device->responseTimeout());
    quint64 generation = 0;
    {
        // The reply state is ready before the first frame is written, as the light may answer
        // before awaitReply() is reached.
        const std::lock_guard lock(m_mutex);
        if (m_closing) {
            return {};
        }
        generation = ++m_generation;
        m_reply = ReplyState{generation, {}, std::nullopt, false};
        m_observation = Observation::reply;
    }

    ExchangeResult result;
    for (const USBCommand& command : *commands) {
        // The first write that fails ends the exchange: the remaining frames are not sent, and no
        // reply is waited for.
        if (const int error = m_device->device()->writeOutputReport(reportId, command.report(reportSize)); error != 0) {
            result.error = USBDeviceConnectionError::ioKit(error).transportError();
            break;
        }
    }
    if (!result.error) {
        result = awaitReply(generation, deadline);
    }

    {
        // This exchange's generation ends: a frame still arriving for it is no reply to any later request.
        const std::lock_guard lock(m_mutex);
        m_reply = ReplyState{};
        m_observation = Observation::report;
    }
    return result;
}

// Sleeps until the reply of this generation is complete or has failed, the connection closes, or
// the deadline passes. The wait gives up m_mutex, which the input handler needs to deliver the
// frames.
USBDeviceConnection::ExchangeResult USBDeviceConnection::awaitReply(quint64 generation, Clock::TimePoint deadline)
{
    std::unique_lock lock(m_mutex);
    // The wait depends on nothing but the clock and the browser thread's frames, never on the main thread, which
    // may itself be waiting for this thread (a connection being destroyed joins it).
    const bool ended = m_clock.waitUntil(m_replyArrived, lock, deadline, [this, generation] {
        return m_closing || (m_reply.generation == generation && (m_reply.complete || m_reply.error));
    });
    // Closing is reported as a timeout, even when a complete reply is already there.
    if (!ended || m_closing) {
        return {std::nullopt, std::nullopt, USBDeviceConnectionError::timeout().transportError()};
    }
    // The payload gathered before the error goes along with it, but there is no response.
    if (m_reply.error) {
        return {m_reply.frames.payload(), std::nullopt, m_reply.error->transportError()};
    }
    const USBResultType type = m_reply.frames.type();
    // Notifications are the type without a status. handleReplyFrame() sends them to
    // addReportFrame(), so none should end up among the reply's frames.
    const std::optional<int> status = statusCode(type);
    if (!status) {
        qFatal("an unsolicited report was taken for a reply");
    }
    // An error status is still an answer: it is logged and returned as a response, without a
    // transport error.
    if (*status >= 400) {
        LD_LOG(Error, Usb, QStringLiteral("Got error result from USB: %1 %2").arg(*status).arg(statusPhrase(type)));
    }
    return {m_reply.frames.payload(), HttpResponse{*status, {}}, std::nullopt};
}

void USBDeviceConnection::handleInputReport(const QByteArray& report)
{
    // Held for the whole frame, so that an exchange cannot begin or end halfway through it. The
    // frame handlers below rely on the caller holding it.
    const std::lock_guard lock(m_mutex);
    switch (m_observation) {
    case Observation::none:
        // Reports are watched for only once the first exchange has ended.
        return;
    case Observation::reply:
        if (m_reply.generation == m_generation) {
            handleReplyFrame(report);
        }
        return;
    case Observation::report:
        handleReportFrame(report);
        return;
    }
}

void USBDeviceConnection::handleReplyFrame(const QByteArray& report)
{
    // The first error stands; later frames cannot repair the reply or replace its error.
    if (m_reply.error) {
        LD_LOG(Error, Usb, QStringLiteral("received response data but already received an error earlier"));
        return;
    }
    if (m_reply.complete) {
        LD_LOG(Error, Usb, QStringLiteral("dropping USB frame after the complete reply"));
        return;
    }
    const ParsedUSBResult parsed = USBResult::parse(report);
    // One unreadable frame fails the whole reply and wakes the exchange at once, rather than
    // leaving it to wait for its deadline.
    if (const auto* error = std::get_if<USBDeviceConnectionError>(&parsed)) {
        m_reply.error = *error;
        m_replyArrived.notify_all();
        return;
    }
    const USBResult& frame = std::get<USBResult>(parsed);
    if (frame.type() == USBResultType::notification) {
        // The light reports while a request is under way: that is no part of the reply, but still a report.
        addReportFrame(frame);
        return;
    }
    const USBMessageAssembler::Outcome outcome = m_reply.frames.add(frame);
    // Other outcomes do not wake the exchange: after a refused frame it goes on waiting for the
    // rest, at most until its deadline.
    if (outcome == USBMessageAssembler::Outcome::complete) {
        m_reply.complete = true;
        m_replyArrived.notify_all();
    }
    logRefusedFrame(outcome, frame);
}

void USBDeviceConnection::handleReportFrame(const QByteArray& report)
{
    const ParsedUSBResult parsed = USBResult::parse(report);
    // With no exchange to fail, an unreadable frame is only logged.
    if (const auto* error = std::get_if<USBDeviceConnectionError>(&parsed)) {
        LD_LOG(Debug, Usb, QStringLiteral("dropping USB report frame: %1").arg(error->transportError().text()));
        return;
    }
    const USBResult& frame = std::get<USBResult>(parsed);
    if (frame.type() == USBResultType::notification) {
        addReportFrame(frame);
        return;
    }
    const auto type = static_cast<int>(frame.type());
    if (const std::optional<QString> text = utf8Text(frame.data().value_or(QByteArray()))) {
        LD_LOG(Error, Usb,
               QStringLiteral("Got non-notification result type %1 in report notification: %2").arg(type).arg(*text));
    } else {
        LD_LOG(Error, Usb, QStringLiteral("Got non-notification result type %1 in report notification").arg(type));
    }
    // No exchange is waiting: this is (part of) a late reply to a request that already ended, and it is dropped
    // so that the next request cannot take it for its own.
}

// Collects notifications apart from the reply, in m_report. One whose frames arrive between those
// of a reply, or partly before and partly after an exchange ends, is therefore still put together.
void USBDeviceConnection::addReportFrame(const USBResult& frame)
{
    const USBMessageAssembler::Outcome outcome = m_report.add(frame);
    logRefusedFrame(outcome, frame);
    if (outcome != USBMessageAssembler::Outcome::complete) {
        return;
    }
    // Taken out and cleared before parsing, so that the next notification starts empty even when
    // this one cannot be understood.
    const QByteArray payload = m_report.payload();
    m_report.clear();
    const ParsedReport parsed = responseFor(payload);
    if (const auto* error = std::get_if<USBDeviceConnectionError>(&parsed)) {
        LD_LOG(Error, Usb, QStringLiteral("Could not parse report: %1").arg(error->transportError().text()));
        return;
    }
    const auto& [url, json] = std::get<std::pair<RequestUrl, QByteArray>>(parsed);
    // Handed over with copies, since the parsed report ends with this call. m_self is tested on
    // the main thread because the connection may be gone by then, and the handler runs there
    // without m_mutex held by this thread's frame handling.
    MainThread::runOnMain([self = m_self, url = url, json = json] {
        if (self && self->m_reportHandler) {
            self->m_reportHandler(url, json);
        }
    });
}
