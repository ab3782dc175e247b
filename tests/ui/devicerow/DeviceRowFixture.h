#pragma once

#include "devices/discovery/NetService.h"
#include "devices/light/LightDevice.h"
#include "devices/products/ProductTable.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/lightvalues/LightValues.h"
#include "platform/NotificationCenter.h"
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "tests/support/ui/TestInterfaceServices.h"
#include "ui/devicerow/VantorTableCellView.h"

#include <QList>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

// The ground of the row tests: real light objects of the products, made without a network (no host, so no pinger
// and no requests) on the rig's recording manager, over test services with a manual clock, and rows whose alerts a
// recording presenter answers. The rows' interface services hold the rig's device manager.
class DeviceRowFixture : public DeviceManagerFixture {
protected:
    // A light of the product, named as its service is.
    std::unique_ptr<LightDevice> makeLight(DeviceType type, const QString& name = QStringLiteral("Desk Light"))
    {
        return ProductTable::row(type).make(m_rig.management(),
                                            NetService(name, QStringLiteral("_vlb._tcp."), QStringLiteral("local.")));
    }

    // Working values that are on: white at the temperature, or the colour when temperatureBased is false.
    static void giveValues(LightDevice& light, bool temperatureBased, double brightness = 50, qint64 temperature = 200,
                           double hue = 120, double saturation = 100)
    {
        auto values = std::make_unique<LightValues>(temperatureBased, 0.0);
        values->setOn(1);
        values->setBrightness(brightness);
        values->setTemperature(temperature);
        values->setHue(hue);
        values->setSaturation(saturation);
        light.setOriginalLightValues(values->copy(), wholeRecordKey());
        light.setCurrentLightValues(std::move(values), wholeRecordKey());
    }

    static void giveAccessoryInfo(LightDevice& light, const QString& serialNumber, int build,
                                  const Json& extra = Json::object())
    {
        Json json = {{"serialNumber", serialNumber.toStdString()},
                     {"productName", "Test"},
                     {"firmwareBuildNumber", build},
                     {"firmwareVersion", "1.0.0"}};
        json.update(extra);
        auto info = AccessoryInfo::fromJson(json).take();
        ASSERT_NE(info, nullptr);
        light.setCurrentAccessoryInfo(std::move(info), wholeRecordKey());
    }

    // What the program hands a row, from the test's services; the settings windows it opens are requests recorded in
    // m_settingsRequests: the light, the tab and whether to update.
    DeviceRowServices rowServices()
    {
        return DeviceRowServices{
            testInterfaceServices(m_rig.services(), m_rig.manager(), m_alerts, m_helpLinks.links()), nullptr,
            [this](LightDevice& light, DeviceSettingsTab tab, bool start) {
                m_settingsRequests.append({&light, tab, start});
            }};
    }

    // A row with what the program hands it.
    std::unique_ptr<VantorTableCellView> makeRow() { return std::make_unique<VantorTableCellView>(rowServices()); }

    struct SettingsRequest {
        LightDevice* light;
        DeviceSettingsTab tab;
        bool startFirmwareUpdate;
        bool operator==(const SettingsRequest&) const = default;
    };

    // Counts the posts of a notification, keeping the object of each.
    QList<QPointer<QObject>>& record(const QString& name)
    {
        auto& posts = m_posts[name];
        m_rig.services().notificationCenter.addObserver(
            name, nullptr, nullptr,
            [&posts](const NotificationCenter::Notification& notification) { posts.append(notification.object); });
        return posts;
    }

    RecordingAlertPresenter m_alerts;
    ConfiguredHelpLinks m_helpLinks;
    std::map<QString, QList<QPointer<QObject>>> m_posts;
    QList<SettingsRequest> m_settingsRequests;
};
