/*
 * Checks which notifications a USBDeviceBrowser posts as fake lights are plugged in, send reports
 * and are unplugged. The fixture hands the browser a fake HID browser, which the tests go on
 * steering through a raw pointer, and a recorder collects what reaches the notification centre
 * they share. Posting goes through the main thread's queue, so a test first waits for a number of
 * notifications and then looks at them by position.
 */
#include "usb/browser/USBDeviceBrowser.h"

#include "platform/NotificationCenter.h"
#include "tests/support/fakehid/FakeHidBrowser.h"
#include "tests/support/timing/EventLoopWait.h"
#include "usb/hid/USBDevice.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

FakeHidDevice::Identity lightAt(qint32 locationId)
{
    FakeHidDevice::Identity identity;
    identity.locationId = locationId;
    return identity;
}

// Records every notification of the three names on the centre, from any object.
class Recorder {
public:
    explicit Recorder(NotificationCenter& center)
    {
        for (const QString& name : {USBDeviceBrowser::deviceConnected, USBDeviceBrowser::deviceDisconnected,
                                    USBDeviceBrowser::dataReceived}) {
            center.addObserver(name, nullptr, &m_context, [this](const NotificationCenter::Notification& notification) {
                seen.push_back(notification);
            });
        }
    }

    std::vector<NotificationCenter::Notification> seen;

private:
    // Passed as the context of the three observers. It is declared after the vector, so it is
    // destroyed before the storage the handlers append to.
    QObject m_context;
};

class USBDeviceBrowserTest : public ::testing::Test {
protected:
    USBDeviceBrowserTest()
    {
        auto hid = std::make_unique<FakeHidBrowser>();
        // Taken before the move, which leaves the local pointer null. The browser owns the fake
        // from then on, so m_hid is usable only while m_browser lives.
        m_hid = hid.get();
        m_browser = std::make_unique<USBDeviceBrowser>(USBDeviceBrowser::lightDeviceInfos(), std::move(hid), m_center);
    }

    // Satisfied by more notifications than asked for as well, so a test that rules out extras also
    // compares the exact size afterwards.
    bool waitForCount(std::size_t count)
    {
        return waitUntil([&] { return m_recorder.seen.size() >= count; });
    }

    // The fake devices and browser return once their handlers have run, so whatever those handed to the main thread
    // waits in its queue: run it.
    static void deliverQueued() { QCoreApplication::sendPostedEvents(); }

    // Comes first because the recorder and the browser are both built with it; destruction runs in
    // reverse, so the centre outlives them.
    NotificationCenter m_center;
    Recorder m_recorder{m_center};
    FakeHidBrowser* m_hid = nullptr;
    std::unique_ptr<USBDeviceBrowser> m_browser;
};

TEST_F(USBDeviceBrowserTest, MatchesTheTwoLightProductsOfTheVendor)
{
    const QList<USBDeviceInfo> infos = USBDeviceBrowser::lightDeviceInfos();
    // An assertion, not an expectation: the lines below index both entries.
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(infos[0].vendorId, 0x0FD9);
    EXPECT_EQ(infos[0].productId, 0x00A0);
    EXPECT_EQ(infos[1].productId, 0x00BC);
    EXPECT_FALSE(infos[1].usagePage.has_value());
}

TEST_F(USBDeviceBrowserTest, PostsAttachmentReportsAndRemovalOnTheMainThreadWithTheBrowserAsObject)
{
    auto present = std::make_shared<FakeHidDevice>(lightAt(5));
    m_hid->plug(present);
    m_browser->start();
    ASSERT_TRUE(waitForCount(1)) << "a device present at the start is announced";

    const QByteArray report = QByteArray::fromHex("0200010800000300");
    present->sendInputReports({report});
    m_hid->unplug(present);
    ASSERT_TRUE(waitForCount(3));

    const auto& seen = m_recorder.seen;
    EXPECT_EQ(seen[0].name, QStringLiteral("USBDeviceConnected"));
    EXPECT_EQ(seen[0].object, m_browser.get());
    const auto device = seen[0].userInfo.value(QStringLiteral("device")).value<std::shared_ptr<USBDevice>>();
    ASSERT_TRUE(device);
    // Vendor, product and location in decimal: 0x0FD9 is 4057, 0x00BC is 188, and the location is
    // the 5 given to lightAt.
    EXPECT_EQ(device->hashText(), QStringLiteral("4057:188:5"));
    EXPECT_EQ(device->device(), present);

    EXPECT_EQ(seen[1].name, QStringLiteral("USBDeviceDataReceived"));
    // A report and a removal name their device by its location ID; only the connection carries the
    // device object itself in what is checked here.
    EXPECT_EQ(seen[1].userInfo.value(QStringLiteral("id")), QVariant(qint32{5}));
    EXPECT_EQ(seen[1].userInfo.value(QStringLiteral("data")).toByteArray(), report);

    EXPECT_EQ(seen[2].name, QStringLiteral("USBDeviceDisconnected"));
    EXPECT_EQ(seen[2].object, m_browser.get());
    EXPECT_EQ(seen[2].userInfo.value(QStringLiteral("id")), QVariant(qint32{5}));
}

TEST_F(USBDeviceBrowserTest, AStoppedBrowserReportsNothingAndAStartAnnouncesThePresentDevicesAgain)
{
    const QByteArray report = QByteArray::fromHex("0200010800000300");
    auto first = std::make_shared<FakeHidDevice>(lightAt(1));
    auto second = std::make_shared<FakeHidDevice>(lightAt(2));
    m_browser->start();
    m_hid->plug(first);
    ASSERT_TRUE(waitForCount(1));
    m_browser->stop();

    // Neither the reports of a device of the stopped run are posted, nor a device plugged meanwhile.
    first->sendInputReports({report});
    m_hid->plug(second);
    // Runs whatever might have been posted wrongly, since otherwise a stray notification could
    // still sit in the queue and the count of 1 would prove nothing.
    deliverQueued();
    EXPECT_EQ(m_recorder.seen.size(), 1u);

    m_browser->start();
    // One notification from the first run plus one for each of the two devices now present. Which
    // of the two comes first is left open.
    ASSERT_TRUE(waitForCount(3));
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(m_recorder.seen[i].name, QStringLiteral("USBDeviceConnected"));
    }
    // The first device carries the handlers of both runs; only the running one posts.
    first->sendInputReports({report});
    m_hid->unplug(first);
    ASSERT_TRUE(waitForCount(5));
    // The wait ends at five, so the queue is drained once more before the exact count: a second
    // report or removal from the first run's handlers would make it six or more.
    deliverQueued();
    ASSERT_EQ(m_recorder.seen.size(), 5u);
    EXPECT_EQ(m_recorder.seen[3].name, QStringLiteral("USBDeviceDataReceived"));
    EXPECT_EQ(m_recorder.seen[4].name, QStringLiteral("USBDeviceDisconnected"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
