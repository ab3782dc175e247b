/*
 * Plays a USB light for tests: reports written to the fake device are reassembled into request
 * text, run through the simulated light's API and answered as framed input reports. The device's
 * reply script holds an Inbox, which collects frames under its mutex and posts each complete
 * request to the light's thread, where answer() records it, gets a reply and hands it to send(). A
 * firmware execute instead starts a restart: unplug, wait, then attach() a fresh device and plug
 * it in.
 */
#include "tests/devices/usb/UsbSimulatedLight.h"

#include "tests/support/fakehid/UsbTestFrames.h"
#include "tests/support/lightsim/SimulatedProduct.h"
#include "usb/frames/USBMessageAssembler.h"

#include <QTimer>

namespace {

// The frame type of a reply with this status.
quint8 replyType(int status)
{
    switch (status) {
    case 200:
        return 0;
    case 202:
        return 1;
    case 400:
        return 2;
    case 403:
        return 3;
    case 404:
        return 4;
    case 408:
        return 5;
    case 500:
        return 6;
    default:
        return 7;
    }
}

// Types are read per direction: an incoming 4 is a status request, while an outgoing 4 is the
// reply for status 404.
constexpr quint8 statusCommandType = 4;
constexpr quint8 notificationType = 8;

SimulatedProduct productNamed(const QString& name)
{
    const std::optional<SimulatedProduct> product = SimulatedProduct::named(name);
    if (!product) {
        qFatal("no simulated product %s", qPrintable(name));
    }
    return *product;
}

} // namespace

// What the exchange thread shares with the light: the request being reassembled, and where complete ones go. The
// light lets go of it when it ends, so a device that outlives the light answers nothing.
struct UsbSimulatedLight::Inbox {
    std::mutex mutex;
    USBMessageAssembler frames;
    std::optional<quint8> firstType;
    UsbSimulatedLight* light = nullptr;

    std::vector<QByteArray> receive(const QByteArray& report)
    {
        const std::lock_guard lock(mutex);
        const ParsedUSBResult parsed = USBResult::parse(report);
        const auto* frame = std::get_if<USBResult>(&parsed);
        if (frame == nullptr || light == nullptr) {
            return {};
        }
        // The first frame's type decides for the whole request; the types of later frames are not
        // looked at.
        if (!firstType) {
            firstType = static_cast<quint8>(frame->type());
        }
        if (frames.add(*frame) != USBMessageAssembler::Outcome::complete) {
            return {};
        }
        const QByteArray text = frames.payload();
        const bool statusRequest = firstType == statusCommandType;
        frames.clear();
        firstType.reset();
        // The post happens under the mutex, so the light cannot be destroyed between the null
        // check and this call. The script itself returns no reports, because the reply goes out
        // later through send().
        QMetaObject::invokeMethod(light, [light = light, text, statusRequest] { light->answer(text, statusRequest); });
        return {};
    }
};

UsbSimulatedLight::UsbSimulatedLight(FakeHidBrowser& browser, const QString& product, const QString& serialNumber,
                                     FakeHidDevice::Identity identity, QObject* parent)
    : QObject(parent), m_browser(browser), m_api(productNamed(product), serialNumber), m_identity(std::move(identity))
{
    attach(std::make_shared<FakeHidDevice>(m_identity));
}

UsbSimulatedLight::~UsbSimulatedLight()
{
    // Waits for a receive() in progress; after that the device's script finds no light and returns
    // nothing.
    const std::lock_guard lock(m_inbox->mutex);
    m_inbox->light = nullptr;
}

void UsbSimulatedLight::attach(std::shared_ptr<FakeHidDevice> device)
{
    // A replaced device keeps its own inbox through its script, so that inbox is cut off here. The
    // new one starts without half-assembled frames. In the constructor there is no inbox yet.
    if (m_inbox) {
        const std::lock_guard lock(m_inbox->mutex);
        m_inbox->light = nullptr;
    }
    m_inbox = std::make_shared<Inbox>();
    m_inbox->light = this;
    m_device = std::move(device);
    m_device->setReplyScript([inbox = m_inbox](const QByteArray& report) { return inbox->receive(report); });
}

void UsbSimulatedLight::plug()
{
    m_browser.plug(m_device);
}

void UsbSimulatedLight::unplug()
{
    m_browser.unplug(m_device);
}

QList<RecordedRequest> UsbSimulatedLight::requestsTo(const QByteArray& method, const QString& path) const
{
    return ::requestsTo(m_requests, method, path);
}

void UsbSimulatedLight::push(const QByteArray& method, const QString& path, const QByteArray& json)
{
    send(notificationType, method + ' ' + path.toUtf8() + ' ' + json);
}

void UsbSimulatedLight::answer(const QByteArray& text, bool statusRequest)
{
    HttpRequest request;
    request.version = "HTTP/1.1";
    if (statusRequest) {
        request.method = "GET";
        request.path = QStringLiteral("/status");
    } else {
        // "<method> <path>[?<query>][ <body>]"
        const qsizetype methodEnd = text.indexOf(' ');
        // For "PUT /a?b=1 {}" the spaces are at 3 and 10, giving path "/a", query "b=1" and body
        // "{}". Only the first two spaces split, so a body may contain more; without a second
        // space the rest is the target.
        const qsizetype targetEnd = methodEnd < 0 ? -1 : text.indexOf(' ', methodEnd + 1);
        request.method = text.left(methodEnd);
        const QByteArray target = text.mid(methodEnd + 1, targetEnd < 0 ? -1 : targetEnd - methodEnd - 1);
        request.body = targetEnd < 0 ? QByteArray() : text.mid(targetEnd + 1);
        const qsizetype question = target.indexOf('?');
        request.path = QString::fromUtf8(question < 0 ? target : target.left(question));
        request.query = question < 0 ? QString() : QString::fromUtf8(target.mid(question + 1));
    }
    m_requests.append({static_cast<int>(m_requests.size()) + 1,
                       request.method,
                       request.path,
                       request.query,
                       {},
                       request.body,
                       std::chrono::steady_clock::now()});

    if (statusRequest) {
        send(replyType(200), {});
        return;
    }
    const LightApi::Answer reply = m_api.handle(request);
    if (!reply.restartWith) {
        send(replyType(reply.response.status), reply.response.body);
        return;
    }
    // The light reboots into the new image: it leaves the bus, and a while later comes back as a new device.
    const FirmwareReceiver::Version version = *reply.restartWith;
    if (m_leavesBeforeExecuteReply) {
        unplug();
    } else {
        send(replyType(reply.response.status), reply.response.body);
        // Deferred to the event loop, so the reply is handed to the device before it leaves the
        // bus.
        QTimer::singleShot(0, this, [this] { unplug(); });
    }
    // The build is installed and the new device attached before plug(), which plugs in whatever
    // m_device holds then.
    QTimer::singleShot(m_restartDuration, this, [this, version] {
        m_api.state().installFirmware(version.text, version.buildNumber);
        attach(std::make_shared<FakeHidDevice>(m_identity));
        ++m_restarts;
        plug();
    });
}

void UsbSimulatedLight::send(quint8 type, const QByteArray& payload)
{
    const qint64 reportSize = m_identity.maxInputReportSize;
    const qsizetype pieceSize = reportSize - 7;
    // Rounds up, with at least one frame so that an empty payload still sends a reply. With
    // 64-byte reports a piece is 57 bytes, so 120 bytes make 3 frames of 57, 57 and 6.
    const qsizetype count = std::max<qsizetype>(1, (payload.size() + pieceSize - 1) / pieceSize);
    std::vector<QByteArray> reports;
    for (qsizetype index = 0; index < count; ++index) {
        reports.push_back(usbTestFrame(static_cast<quint8>(index), static_cast<quint8>(count), type,
                                       payload.mid(index * pieceSize, pieceSize), reportSize));
    }
    m_device->sendInputReports(reports);
}
