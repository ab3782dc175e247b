// A light's firmware notification, as a person meets it: the program ships newer firmware than two simulated lights
// run, the desktop's notification server (a fake one on the desktop's session bus) shows one notification per light,
// and the notification's "Update Firmware…" button opens the settings window of the light it names.

#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/e2e/DesktopEndToEndTest.h"
#include "tests/support/dbus/FakeNotificationServer.h"
#include "tests/support/timing/EventLoopWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct ShippedLight {
    QString product;
    QString name;
    // The name of its class's firmware image, and the title of its settings window.
    QString firmwareFile;
    QString settingsTitle;
};

const QList<ShippedLight> shippedLights = {
    {QStringLiteral("Vantor"), QStringLiteral("Desk Light"), QStringLiteral("Firmware_Vantor"),
     QStringLiteral("Vantor Settings")},
    {QStringLiteral("Strano"), QStringLiteral("Shelf Strip"), QStringLiteral("Firmware_Strano"),
     QStringLiteral("Strano Settings")},
};

class UpdateNotificationEndToEndTest : public DesktopEndToEndTest {
protected:
    void setUpCase() override
    {
        m_notifications =
            std::make_unique<FakeNotificationServer>(s_desktop->connectSessionBus(QStringLiteral("notifications")));
        ASSERT_TRUE(m_notifications->registered());
        // Images newer than every simulated light runs.
        QMap<QString, QByteArray> images;
        for (const ShippedLight& light : shippedLights) {
            images.insert(light.firmwareFile, TestFirmwareImage::make(4096, {9, 0, 0}, 900));
        }
        ASSERT_NO_FATAL_FAILURE(installProgramShipping(images));
    }

    // The notification whose text names the light.
    std::optional<FakeNotificationServer::Shown> notificationFor(const QString& name) const
    {
        const QList<FakeNotificationServer::Shown>& shown = m_notifications->shown();
        const auto found = std::find_if(shown.cbegin(), shown.cend(),
                                        [&name](const auto& notification) { return notification.body.contains(name); });
        return found != shown.cend() ? std::optional(*found) : std::nullopt;
    }

    std::unique_ptr<FakeNotificationServer> m_notifications;
};

TEST_P(UpdateNotificationEndToEndTest, TheUpdateButtonOpensTheSettingsOfTheLightItNames)
{
    for (const ShippedLight& light : shippedLights) {
        ASSERT_NO_FATAL_FAILURE(addLight(light.product, light.name));
    }
    ASSERT_NO_FATAL_FAILURE(startProgram({}, m_shippingProgram));
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(shippedLights.cbegin(), shippedLights.cend(),
                               [this](const ShippedLight& light) { return notificationFor(light.name).has_value(); });
        },
        EndToEndTimes::programTimeout))
        << m_notifications->shown().size() << " notifications; the program wrote:\n"
        << m_program->output().toStdString();
    EXPECT_EQ(m_notifications->shown().size(), shippedLights.size()) << "one for each light";

    const ShippedLight& chosen = shippedLights.at(1);
    const std::optional<FakeNotificationServer::Shown> notification = notificationFor(chosen.name);
    ASSERT_TRUE(notification);
    EXPECT_TRUE(notification->actions.contains(QStringLiteral("Update Firmware\u2026")))
        << notification->actions.join(u',').toStdString();
    m_notifications->invokeAction(notification->id, QStringLiteral("update"));
    EXPECT_TRUE(m_program->waitFor({std::nullopt, chosen.settingsTitle})) << "no settings window; the program wrote:\n"
                                                                          << m_program->output().toStdString();
    EXPECT_FALSE(m_program->find({std::nullopt, shippedLights.at(0).settingsTitle}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, UpdateNotificationEndToEndTest,
                         ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
