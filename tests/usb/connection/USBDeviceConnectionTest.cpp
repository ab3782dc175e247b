/*
 * Runs a USBDeviceConnection against a fake HID device and checks the frames it writes, the
 * completions it gives and the reports it passes on. A request goes from the main thread to the
 * connection's exchange thread, which writes it as frames; a scripted light puts the frames
 * together and answers, and the completion comes back on the main thread. Replies therefore have
 * to be queued before the request is sent, and the test has to run the event loop to see a result.
 * Response timeouts follow a manual clock, so they expire only when a test moves it.
 */
#include "usb/connection/USBDeviceConnection.h"

#include "tests/support/LogCapture.h"
#include "tests/support/fakehid/FakeHidDevice.h"
#include "tests/support/fakehid/UsbTestFrames.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"
#include "usb/frames/USBMessageAssembler.h"
#include "usb/hid/USBDevice.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Type bytes of the frames a light sends. In the reply table below they turn into 200, 202, 403
// and 505, while a notification marks a report that belongs to no request.
constexpr quint8 success = 0;
constexpr quint8 accepted = 1;
constexpr quint8 forbidden = 3;
constexpr quint8 undefinedError = 7;
constexpr quint8 notification = 8;

// The three arguments of a completion. Unset and empty differ: a success without payload has an
// empty body, a timeout has none, and a bad frame leaves both a body and an error.
struct Completed {
    std::optional<QByteArray> body;
    std::optional<HttpResponse> response;
    std::optional<TransportError> error;
};

// The host only makes the URL complete. The text written to the device starts at the path, as in
// "GET /velbrin/lights".
std::shared_ptr<DeviceRequest> request(RequestMethod method, const char* path,
                                       std::optional<QByteArray> body = std::nullopt)
{
    return std::make_shared<DeviceRequest>(method, QUrl(QStringLiteral("http://usb.local") + QLatin1String(path)),
                                           std::move(body));
}

// Plays a light behind a fake HID device: reassembles each request from the written reports and answers it with
// the next scripted reply (nothing when the script is empty, as a light that does not answer).
class ScriptedLight {
public:
    // The device keeps a callback that holds this object's address, so the light has to stay in
    // place for as long as anything can write to the device.
    explicit ScriptedLight(FakeHidDevice& device)
    {
        device.setReplyScript([this](const QByteArray& report) { return receive(report); });
    }

    // One call holds all frames of the reply to one request. Replies are used up in the order
    // queued, one for each completed request.
    void queueReply(std::vector<QByteArray> reports)
    {
        const std::lock_guard lock(m_mutex);
        m_replies.push_back(std::move(reports));
    }

    // Returns a copy made under the lock, because the exchange thread may append while a test is
    // reading.
    std::vector<QByteArray> requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // Has one entry for each written report, not for each request: a request of three frames adds
    // three names.
    std::vector<QString> writingThreads() const
    {
        const std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    // Runs on the thread that writes the report. For a request of three frames the first two calls
    // return nothing; the third records the joined payload and takes one reply from the script.
    std::vector<QByteArray> receive(const QByteArray& report)
    {
        const std::lock_guard lock(m_mutex);
        m_threads.push_back(QThread::currentThread()->objectName());
        // Requests and replies share one frame layout, so the result parser reads both. The type
        // byte has its own meaning in a request, 3 for a GET where a reply means forbidden, and
        // only the payload is recorded here.
        const ParsedUSBResult parsed = USBResult::parse(report);
        const auto* frame = std::get_if<USBResult>(&parsed);
        if (frame == nullptr || m_frames.add(*frame) != USBMessageAssembler::Outcome::complete) {
            return {};
        }
        // The payload has to be read before the assembler is cleared, and clearing it lets the
        // next request start from nothing.
        m_requests.push_back(m_frames.payload());
        m_frames.clear();
        if (m_replies.empty()) {
            return {};
        }
        // Moved out first, since pop_front destroys the element.
        std::vector<QByteArray> reply = std::move(m_replies.front());
        m_replies.pop_front();
        return reply;
    }

    // Guards the members below, which the exchange thread changes while the main thread queues
    // replies or reads. It is mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    USBMessageAssembler m_frames;
    std::vector<QByteArray> m_requests;
    std::vector<QString> m_threads;
    std::deque<std::vector<QByteArray>> m_replies;
};

class USBDeviceConnectionTest : public ::testing::Test {
protected:
    // The callback writes through a reference, so the caller's optional has to be alive when the
    // completion runs.
    void send(const std::shared_ptr<DeviceRequest>& deviceRequest, std::optional<Completed>& completed)
    {
        m_connection->send(deviceRequest, [&completed](const auto& body, const auto& response, const auto& error) {
            completed = Completed{body, response, error};
        });
    }

    // A fatal assertion needs a function that returns void, so a missed completion is recorded as
    // a failure and a Completed with all three fields unset is returned.
    Completed sendAndWait(const std::shared_ptr<DeviceRequest>& deviceRequest)
    {
        std::optional<Completed> completed;
        send(deviceRequest, completed);
        EXPECT_TRUE(waitUntil([&] { return completed.has_value(); }));
        return completed.value_or(Completed{});
    }

    // The exchange thread has written the request, so its response timeout is counting.
    void waitForRequests(std::size_t count)
    {
        // The count is the total since the light was made, and it has to match exactly: a light
        // that has already seen more requests never satisfies the wait.
        ASSERT_TRUE(waitUntil([&] { return m_light.requests().size() == count; }));
    }

    // Sends, and once the exchange thread has written the request (the light has seen `requestsSoFar` before it),
    // moves the clock on by the duration.
    Completed sendAndAdvance(const std::shared_ptr<DeviceRequest>& deviceRequest, std::size_t requestsSoFar,
                             std::chrono::milliseconds duration)
    {
        std::optional<Completed> completed;
        send(deviceRequest, completed);
        // Has to come before the clock moves. A timeout that starts counting only after the
        // advance would have its full length still ahead, and nothing would move the clock again.
        waitForRequests(requestsSoFar + 1);
        m_clock.advance(duration);
        EXPECT_TRUE(waitUntil([&] { return completed.has_value(); }));
        return completed.value_or(Completed{});
    }

    // The first exchange starts the watch for reports.
    void finishFirstExchange()
    {
        // Uses up one scripted reply and leaves one request recorded, which later counts have to
        // include.
        m_light.queueReply({usbTestFrame(0, 1, success)});
        sendAndWait(request(RequestMethod::get, "/status"));
    }

    // Delivers the reports on the device thread, then lets the main thread take what they handed over.
    void deliver(const std::vector<QByteArray>& reports)
    {
        m_hid->sendInputReports(reports);
        QCoreApplication::processEvents();
    }

    // The order of these members matters. The connection is built last from the clock, the device
    // and the report list, and is therefore destroyed first, while everything its thread and
    // callbacks use still exists.
    ManualClock m_clock;
    std::shared_ptr<FakeHidDevice> m_hid = std::make_shared<FakeHidDevice>();
    ScriptedLight m_light{*m_hid};
    std::shared_ptr<USBDevice> m_device = std::make_shared<USBDevice>(m_hid);
    std::vector<std::pair<RequestUrl, QByteArray>> m_reports;
    std::unique_ptr<USBDeviceConnection> m_connection = std::make_unique<USBDeviceConnection>(
        m_device, m_clock, [this](RequestUrl url, const QByteArray& json) { m_reports.emplace_back(url, json); });
};

// The text is the payload expected after reassembly, without headers, terminators and padding. It
// is empty for the status request, which still takes one frame.
struct WriteCase {
    const char* name;
    std::shared_ptr<DeviceRequest> request;
    QByteArray text;
    std::size_t frameCount;
};

class USBDeviceConnectionWrites : public USBDeviceConnectionTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(USBDeviceConnectionWrites, SendsTheRequestTextAsPaddedFrames)
{
    const WriteCase& c = GetParam();
    m_light.queueReply({usbTestFrame(0, 1, success)});
    sendAndWait(c.request);

    const auto written = m_hid->writtenReports();
    ASSERT_EQ(written.size(), c.frameCount);
    // The report ID is handed over as 0, while the 0x02 that starts each frame counts among the 64
    // bytes of data.
    for (const auto& [reportId, report] : written) {
        EXPECT_EQ(reportId, 0);
        EXPECT_EQ(report.size(), 64);
    }
    EXPECT_EQ(m_light.requests(), std::vector<QByteArray>{c.text});
}

// A frame of 64 bytes has 6 for the header and 1 for the terminator, which leaves 57 for text.
// With this body of 111 bytes the PUT text has 28 + 111 = 139 bytes: more than two frames hold
// (114), so it takes three.
const QByteArray longBody = QByteArray("{\"name\":\"") + QByteArray(100, 'n') + QByteArray("\"}");
// Holds zeros, a 0x02 and a 0x03, the values of padding, frame start and terminator, so only the
// length field can tell where the payload ends. The text has 47 + 64 = 111 bytes and fits into two
// frames.
const QByteArray binaryBody = QByteArray::fromHex("00ff0302") + QByteArray(60, '\0');

INSTANTIATE_TEST_SUITE_P(
    Cases, USBDeviceConnectionWrites,
    ::testing::Values(WriteCase{"get", request(RequestMethod::get, "/velbrin/lights"), "GET /velbrin/lights", 1},
                      WriteCase{"status", request(RequestMethod::get, "/status"), "", 1},
                      WriteCase{"putAcrossThreeFrames",
                                request(RequestMethod::put, "/velbrin/accessory-info", longBody),
                                "PUT /velbrin/accessory-info " + longBody, 3},
                      WriteCase{"queryAndBinaryBody",
                                request(RequestMethod::post, "/velbrin/firmware-update/data?offset=4096", binaryBody),
                                "POST /velbrin/firmware-update/data?offset=4096 " + binaryBody, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(USBDeviceConnectionTest, ExactReportsOfGetAndStatus)
{
    m_light.queueReply({usbTestFrame(0, 1, success)});
    m_light.queueReply({usbTestFrame(0, 1, success)});
    sendAndWait(request(RequestMethod::get, "/velbrin/lights"));
    sendAndWait(request(RequestMethod::get, "/status"));

    const auto written = m_hid->writtenReports();
    ASSERT_EQ(written.size(), 2u);
    // After 0x02 come index 0, count 1, type 3 and the length with its low byte first: 13 00 is
    // 19, the size of "GET /velbrin/lights". Then the terminator 0x03 and 64 - 6 - 19 - 1 = 38
    // zeros.
    EXPECT_EQ(written[0].second,
              QByteArray::fromHex("020001031300") + "GET /velbrin/lights" + '\x03' + QByteArray(38, '\0'));
    // The status request has a type of its own, 4, and no text: the length is 0, the terminator
    // follows the header directly and 57 zeros fill the report.
    EXPECT_EQ(written[1].second, QByteArray::fromHex("02000104000003") + QByteArray(57, '\0'));
}

// Each row sets either a status or an error code, never both. An empty log text means that no line
// is checked, and the last number counts the reports passed on during the exchange.
struct ReplyCase {
    const char* name;
    std::vector<QByteArray> reply;
    std::optional<QByteArray> body;
    std::optional<int> status;
    std::optional<int> errorCode;
    const char* log;
    std::size_t reports;
};

class USBDeviceConnectionReplies : public USBDeviceConnectionTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(USBDeviceConnectionReplies, TurnsTheFramedReplyIntoStatusAndBody)
{
    const ReplyCase& c = GetParam();
    // Made before the request is sent, so that it also catches lines logged during the exchange.
    LogCapture capture;
    m_light.queueReply(c.reply);
    const Completed completed = sendAndWait(request(RequestMethod::get, "/velbrin/lights"));
    // A report that came in during the exchange is handed over through the main thread's queue;
    // this takes it out before the reports are counted.
    QCoreApplication::processEvents();

    EXPECT_EQ(completed.body, c.body);
    EXPECT_EQ(completed.response.has_value(), c.status.has_value());
    // The expectation above does not stop the test on a mismatch, so both optionals are checked
    // before they are read.
    if (completed.response && c.status) {
        EXPECT_EQ(completed.response->statusCode, *c.status);
        EXPECT_TRUE(completed.response->headerFields.isEmpty());
    }
    EXPECT_EQ(completed.error.has_value(), c.errorCode.has_value());
    if (completed.error && c.errorCode) {
        EXPECT_EQ(completed.error->domain, QStringLiteral("com.trandel.ld.usb"));
        EXPECT_EQ(completed.error->code, *c.errorCode);
    }
    if (*c.log != '\0') {
        // Polled, so that a line logged only after the completion still counts, and exactly one
        // such line is asked for.
        EXPECT_TRUE(waitUntil([&] { return capture.count(QString::fromUtf8(c.log)) == 1; })) << c.log;
    }
    EXPECT_EQ(m_reports.size(), c.reports);
}

const QByteArray report = "PUT /velbrin/lights {\"on\":1}";

// In the joined reply the first frame's type, accepted, gives 202 although success follows, and
// the payloads add up to {"a":1}. A refusal by the light is a status with a body, not an error;
// errors stand for frames that cannot be read. There the exchange ends at once: "ab" is kept, "c"
// is not added and no status is given. Frames with a count of zero are skipped, so the forbidden
// one does not turn the 200 into a 403.
INSTANTIATE_TEST_SUITE_P(
    Cases, USBDeviceConnectionReplies,
    ::testing::Values(ReplyCase{"successWithoutPayloadHasEmptyBody",
                                {usbTestFrame(0, 1, success)},
                                QByteArray(""),
                                200,
                                std::nullopt,
                                "",
                                0},
                      ReplyCase{"threeFramesJoinedStatusFromTheFirst",
                                {usbTestFrame(0, 3, accepted, "{\"a\""), usbTestFrame(1, 3, success, ":"),
                                 usbTestFrame(2, 3, success, "1}")},
                                QByteArray("{\"a\":1}"),
                                202,
                                std::nullopt,
                                "",
                                0},
                      ReplyCase{"forbiddenLogged",
                                {usbTestFrame(0, 1, forbidden, "no")},
                                QByteArray("no"),
                                403,
                                std::nullopt,
                                "Got error result from USB: 403 Forbidden",
                                0},
                      ReplyCase{"undefinedErrorLogged",
                                {usbTestFrame(0, 1, undefinedError)},
                                QByteArray(""),
                                505,
                                std::nullopt,
                                "Got error result from USB: 505 Undefined Error",
                                0},
                      ReplyCase{"notificationIsNoPartOfTheReply",
                                {usbTestFrame(0, 1, notification, report), usbTestFrame(0, 1, success, "ok")},
                                QByteArray("ok"),
                                200,
                                std::nullopt,
                                "",
                                1},
                      ReplyCase{"countZeroDropped",
                                {usbTestFrame(0, 0, forbidden, "x"), usbTestFrame(0, 1, success, "ok")},
                                QByteArray("ok"),
                                200,
                                std::nullopt,
                                "dropping USB frame 0 of 0",
                                0},
                      ReplyCase{"badFrameEndsTheExchangeWithWhatCame",
                                {usbTestFrame(0, 3, success, "ab"), QByteArray::fromHex("0100010000000300"),
                                 usbTestFrame(2, 3, success, "c")},
                                QByteArray("ab"),
                                std::nullopt,
                                2,
                                "",
                                0},
                      ReplyCase{
                          "tooShort", {QByteArray::fromHex("02000100000003")}, QByteArray(""), std::nullopt, 1, "", 0},
                      ReplyCase{"unknownType", {usbTestFrame(0, 1, 9)}, QByteArray(""), std::nullopt, 3, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(USBDeviceConnectionTest, NoReplyTimesOutAfterTheWholeSecondsOfTheResponseTimeout)
{
    // The fraction is dropped, not rounded: 16.9 gives 16 seconds, so an answer at 15.999 is in
    // time and the exchange ends at 16.
    m_device->setResponseTimeout(USBDevice::Seconds(16.9));
    // Just before the timeout a reply is still taken...
    std::optional<Completed> answered;
    send(request(RequestMethod::get, "/velbrin/lights"), answered);
    waitForRequests(1);
    m_clock.advance(15999ms);
    // No reply was scripted, so the light stayed silent when the request was written, and the
    // answer is put in by hand once the clock has moved.
    m_hid->sendInputReports({usbTestFrame(0, 1, success, "in time")});
    ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(answered->body, QByteArray("in time"));
    EXPECT_FALSE(answered->error.has_value());

    // ...and at the sixteenth second the exchange gives up.
    const Completed completed = sendAndAdvance(request(RequestMethod::get, "/velbrin/lights"), 1, 16s);
    // A timeout gives neither body nor response, unlike a bad frame, which hands over what had
    // arrived.
    EXPECT_FALSE(completed.body.has_value());
    EXPECT_FALSE(completed.response.has_value());
    ASSERT_TRUE(completed.error.has_value());
    EXPECT_EQ(completed.error->code, 0);
    EXPECT_EQ(completed.error->description, QStringLiteral("Timeout while waiting for last USB request."));
}

TEST_F(USBDeviceConnectionTest, ALateReplyIsNeverTakenForTheNextExchange)
{
    LogCapture capture;
    // The first request gets half a reply before its timeout and the rest after it.
    m_light.queueReply({usbTestFrame(0, 2, success, "late-a")});
    const Completed first = sendAndAdvance(request(RequestMethod::get, "/velbrin/lights"), 0, 8s);
    ASSERT_TRUE(first.error.has_value());
    EXPECT_EQ(first.error->code, 0);

    // No exchange is waiting at this point, so the frame goes the way of the reports, where its
    // type 0 gets it logged and dropped.
    deliver({usbTestFrame(1, 2, success, "late-b")});
    m_light.queueReply({usbTestFrame(0, 1, success, "fresh")});
    const Completed second = sendAndWait(request(RequestMethod::get, "/velbrin/lights/settings"));

    // Neither half of the old reply may show up here: a kept "late-a" or "late-b" would alter the
    // body or complete the wrong exchange.
    EXPECT_EQ(second.body, QByteArray("fresh"));
    ASSERT_TRUE(second.response.has_value());
    EXPECT_EQ(second.response->statusCode, 200);
    EXPECT_FALSE(second.error.has_value());
    EXPECT_EQ(capture.count(QStringLiteral("Got non-notification result type 0 in report notification: late-b")), 1);
}

TEST_F(USBDeviceConnectionTest, AFailedWriteEndsTheExchangeWithTheSystemError)
{
    m_hid->setWriteError(EIO);
    const Completed completed = sendAndWait(request(RequestMethod::put, "/velbrin/lights", QByteArray("{}")));

    EXPECT_FALSE(completed.body.has_value());
    EXPECT_FALSE(completed.response.has_value());
    ASSERT_TRUE(completed.error.has_value());
    // Code 4 stands for a failure while sending. The system's error number is kept in userInfo,
    // and its text is part of the description.
    EXPECT_EQ(completed.error->code, 4);
    EXPECT_EQ(completed.error->description, QStringLiteral("USB IOKit error Input/output error."));
    EXPECT_EQ(completed.error->userInfo, (QVariantMap{{QStringLiteral("error"), EIO}}));
}

TEST_F(USBDeviceConnectionTest, WhatCannotBeFramedFailsWithoutWriting)
{
    FakeHidDevice::Identity tiny;
    tiny.maxInputReportSize = 7;
    // Reports of 7 bytes are filled by header and terminator, so even the status request, which
    // has no text, is refused. In the last case "PUT /velbrin/lights " adds 20 bytes to a body of
    // 254 * 57 - 19, which makes one byte more than 254 frames hold.
    const struct {
        std::shared_ptr<FakeHidDevice> hid;
        std::shared_ptr<DeviceRequest> request;
    } cases[] = {
        {std::make_shared<FakeHidDevice>(tiny), request(RequestMethod::get, "/status")},
        {std::make_shared<FakeHidDevice>(tiny), request(RequestMethod::get, "/velbrin/lights")},
        {std::make_shared<FakeHidDevice>(),
         request(RequestMethod::put, "/velbrin/lights", QByteArray(254 * 57 - 19, 'x'))},
    };
    for (const auto& c : cases) {
        // Each case has its own connection and device, so the scripted light of the fixture takes
        // no part and no reply is needed for the completion to come.
        USBDeviceConnection connection(std::make_shared<USBDevice>(c.hid), m_clock, {});
        std::optional<Completed> completed;
        connection.send(c.request, [&](const auto& body, const auto& response, const auto& error) {
            completed = Completed{body, response, error};
        });
        ASSERT_TRUE(waitUntil([&] { return completed.has_value(); }));
        ASSERT_TRUE(completed->error.has_value());
        EXPECT_EQ(completed->error->code, 4);
        EXPECT_EQ(completed->error->userInfo, (QVariantMap{{QStringLiteral("error"), EMSGSIZE}}));
        // The size is checked before the first frame goes out, so a light is never left with the
        // beginning of a request that cannot be finished.
        EXPECT_TRUE(c.hid->writtenReports().empty());
    }
}

// The reports are compared as a whole list, so an unexpected extra one fails too. An empty log
// text means that no line is checked.
struct ReportCase {
    const char* name;
    std::vector<QByteArray> frames;
    std::vector<std::pair<RequestUrl, QByteArray>> reports;
    const char* log;
};

class USBDeviceConnectionReports : public USBDeviceConnectionTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(USBDeviceConnectionReports, HandsCompleteReportsToTheLight)
{
    const ReportCase& c = GetParam();
    // Without a finished exchange nothing watches for reports and each case would see none. The
    // log capture starts afterwards and so holds only what the delivered frames cause.
    finishFirstExchange();
    LogCapture capture;
    deliver(c.frames);

    EXPECT_EQ(m_reports, c.reports);
    if (*c.log != '\0') {
        EXPECT_TRUE(waitUntil([&] { return capture.count(QString::fromUtf8(c.log)) == 1; })) << c.log;
    }
}

// Index 1 of 3 repeated 300 times never completes a message. The cap drops what was collected
// after 255 frames, and the remaining frames are too few to reach it again, so the line is logged
// once. The single frame at the end shows that a new message still gets through with nothing of
// the old one in it.
std::vector<QByteArray> neverEnding()
{
    std::vector<QByteArray> frames(300, usbTestFrame(1, 3, notification, "x"));
    frames.push_back(usbTestFrame(0, 1, notification, "PUT /velbrin/battery-info {}"));
    return frames;
}

// A frame that cannot be read is skipped here and the next one still gets through, whereas during
// an exchange it ends the exchange. Text that is not UTF-8, a method in lower case and an unknown
// path each yield a log line and no report.
INSTANTIATE_TEST_SUITE_P(
    Cases, USBDeviceConnectionReports,
    ::testing::Values(
        ReportCase{
            "twoFrames",
            {usbTestFrame(0, 2, notification, "PUT /velbrin/lights "), usbTestFrame(1, 2, notification, "{\"on\":1}")},
            {{RequestUrl::lights, "{\"on\":1}"}},
            "Received report for PUT /velbrin/lights"},
        ReportCase{"unknownPath",
                   {usbTestFrame(0, 1, notification, "PUT /velbrin/other {}")},
                   {},
                   "Could not parse report: Error Domain=com.trandel.ld.usb Code=5 \"USB report format error: "
                   "Unknown endpoint /velbrin/other.\""},
        ReportCase{"lowerCaseMethod",
                   {usbTestFrame(0, 1, notification, "put /velbrin/lights {}")},
                   {},
                   "Report does not match reqular expression"},
        ReportCase{"notUtf8", {usbTestFrame(0, 1, notification, "\xff\xfe")}, {}, "Could not create string"},
        ReportCase{"unparsableFrameDropped",
                   {QByteArray("garbage!"), usbTestFrame(0, 1, notification, "PUT /velbrin/lights {}")},
                   {{RequestUrl::lights, "{}"}},
                   ""},
        ReportCase{"neverEndingSequenceCapped",
                   neverEnding(),
                   {{RequestUrl::batteryInfo, "{}"}},
                   "dropping USB message without an end after 255 frames"},
        ReportCase{"replyBetweenExchangesDropped",
                   {usbTestFrame(0, 1, success, "late")},
                   {},
                   "Got non-notification result type 0 in report notification: late"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(USBDeviceConnectionTest, ReportsBeforeTheFirstExchangeAreNotWatched)
{
    // The same frame is passed on in the "unparsableFrameDropped" case above, where an exchange
    // has run before; that exchange is what makes the difference.
    deliver({usbTestFrame(0, 1, notification, "PUT /velbrin/lights {}")});
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(USBDeviceConnectionTest, ExchangesRunInOrderOnTheSerialThreadAndCompleteOnTheMainThread)
{
    LogCapture capture;
    constexpr int requestCount = 11;
    std::vector<int> order;
    for (int i = 0; i < requestCount; ++i) {
        // Each reply carries its own number, so the bodies show the order in which the exchanges
        // ran.
        m_light.queueReply({usbTestFrame(0, 1, success, QByteArray::number(i))});
    }
    for (int i = 0; i < requestCount; ++i) {
        m_connection->send(request(RequestMethod::get, "/velbrin/lights"),
                           [&order](const auto& body, const auto&, const auto&) {
                               EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                               order.push_back(body.value_or(QByteArray()).toInt());
                           });
    }
    // Holds although the exchange thread may already have replies: completions run on the main
    // thread, which has not been back in its event loop since the first send.
    EXPECT_EQ(m_connection->queuedRequestCount(), requestCount);
    ASSERT_TRUE(waitUntil([&] { return order.size() == requestCount; }));

    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(m_connection->queuedRequestCount(), 0);
    EXPECT_TRUE(
        waitUntil([&] { return capture.count(QStringLiteral("queued USB request count is very high (11)")) == 1; }));
    // Only the eleventh request brings the warning. The ten smaller counts log nothing, or the
    // text without the number would be found more than once.
    EXPECT_EQ(capture.count(QStringLiteral("queued USB request count is very high")), 1);
    const std::vector<QString> threads = m_light.writingThreads();
    // Each of these requests fits into one frame, so eleven writes give eleven names, all of the
    // same thread.
    EXPECT_EQ(threads, std::vector<QString>(requestCount, QStringLiteral("com.trandel.usb-serial.17825792")));
}

TEST_F(USBDeviceConnectionTest, DestroyingTheConnectionEndsTheWaitAndDropsOutstandingRequests)
{
    int completions = 0;
    for (int i = 0; i < 3; ++i) {
        m_connection->send(request(RequestMethod::get, "/velbrin/lights"),
                           [&completions](const auto&, const auto&, const auto&) { ++completions; });
    }
    // Makes sure that the exchange thread is past the first write, with no reply scripted. The
    // clock is never moved, so the timeout cannot be what ends the wait.
    waitForRequests(1);
    // Returns although the first exchange waits for a reply that never comes: the wait ends on closing.
    m_connection.reset();

    // Whatever the exchange thread had queued for the main thread is there by now, since it has been joined.
    QCoreApplication::processEvents();
    // Outstanding requests are dropped without a callback, not completed with an error, and this
    // includes the one already written.
    EXPECT_EQ(completions, 0);
    // The two requests still queued never reached the light.
    EXPECT_EQ(m_light.requests().size(), 1u);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
