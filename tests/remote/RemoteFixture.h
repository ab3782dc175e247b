/*
 * Provides the base for tests of the remote control methods without devices or network. A request
 * text goes through RemoteProtocolHandler to RemoteMethods, which work on the rig's device manager
 * and the lights a test adds; the reply comes back directly, with no socket between. Lights are
 * real product classes with their network calls silenced, and favourites come from one shared set.
 * SetUp() must run before any request, and TearDown() takes things apart in reverse, since the
 * later objects refer to the earlier ones.
 */
#pragma once

#include "devices/light/LightSceneServices.h"
#include "devices/manager/DeviceManager.h"
#include "devices/products/ProductTable.h"
#include "devices/products/StranoDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/lightvalues/LightValues.h"
#include "remote/RemoteMethods.h"
#include "remote/RemoteProtocolHandler.h"
#include "tests/support/InertFavorites.h"
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRig.h"

#include <QColor>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A light of a product that never talks to the network: the test gives it its documents.
template <typename Base> class QuietLight final : public Base {
public:
    // The service type is the same for every product; name and traits tell the lights apart.
    QuietLight(DeviceManagement& manager, const QString& name, const ProductTraits& traits)
        : Base(manager, NetService(name, QStringLiteral("_vlb._tcp.")), traits)
    {
    }
    // The callback is dropped without being called, so nothing may wait for the initialisation to
    // finish.
    void initializeDevice(int, std::function<void()>) override {}
    bool sendDataToDevicesIfNeeded() override { return false; }
    void receiveDataFromDevicesIfNeeded() override {}
};

// The favourites of every light in the tests: the same colours and scenes for each serial number.
struct FixedFavourites final {
    // May be filled or changed after SetUp(), because the views read it at each call.
    QList<QColor> colours;
    std::vector<std::unique_ptr<LightScene>> scenes;
};

// A device manager with lights the test adds (a Vantor key light, a Halvo light, a Strano strip), the control
// server's methods and protocol handler over it, and favourites every light shares.
class RemoteFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // The manager is passed twice, as the first and the last argument, so it has to outlive
        // the methods.
        m_methods = std::make_unique<RemoteMethods>(m_rig.manager(),
                                                    RemoteMethods::ApplicationInfo{QStringLiteral("2.4.0"), 0, 1},
                                                    RemoteRecords::SceneColors(), &m_rig.manager());
        m_handler = std::make_unique<RemoteProtocolHandler>(*m_methods);
        // The factories ignore the serial number, which is how every light gets the same
        // favourites. They capture the fixture and must be removed before it goes.
        m_rig.services().scenes.favoriteColors().setFactory([this](const QString&) { return share(); });
        m_rig.services().scenes.favoriteScenes().setFactory([this](const QString&, bool) { return share(); });
    }

    void TearDown() override
    {
        // From here on the registries can no longer call into this fixture.
        m_rig.services().scenes.favoriteScenes().setFactory({});
        m_rig.services().scenes.favoriteColors().setFactory({});
        // The handler refers to the methods, and the lights were built on the rig's manager; hence
        // handler, methods, lights, rig.
        m_handler.reset();
        m_methods.reset();
        m_lights.clear();
        m_rig.release();
    }

    // A reachable, initialised light of the product with the serial number and working values.
    LightDevice& addLight(DeviceType type, const QString& serialNumber, std::unique_ptr<LightValues> values)
    {
        // The row decides class and traits. Its traits are dereferenced below without a check, so
        // the type must be one that has them.
        const ProductTable::Row& row = ProductTable::row(type);
        const QString name = QStringLiteral("Light ") + serialNumber;
        std::unique_ptr<LightDevice> light;
        if (row.productClass == ProductTable::ProductClass::strano) {
            light = std::make_unique<QuietLight<StranoDevice>>(m_rig.manager(), name, *row.traits);
        } else {
            light = std::make_unique<QuietLight<LightDevice>>(m_rig.manager(), name, *row.traits);
        }
        // The identity goes through the real decoder as a document, so the light learns its serial
        // number and type from JSON instead of from setters.
        const Json info = {{"serialNumber", JsonCoding::toStdString(serialNumber)},
                           {"productName", "Test"},
                           {"hardwareBoardType", static_cast<int>(type)},
                           {"firmwareBuildNumber", 230},
                           {"firmwareVersion", "1.1.3"}};
        light->applyAccessoryInfo(AccessoryInfo::decode(JsonCoding::dump(info), DecodingOptions{}).take());
        light->setReachable(true);
        // The values are moved into the light; a test that wants to compare them needs its own
        // copy.
        light->setCurrentLightValues(std::move(values), wholeRecordKey());
        m_lights.push_back(std::move(light));
        // The list holds pointers, so the reference stays valid when more lights are added, until
        // TearDown() clears them.
        return *m_lights.back();
    }

    // Takes mired, not kelvin: white(200) is 1,000,000 / 200 = 5000 K. The constructor gets true
    // here and false in colour().
    static std::unique_ptr<LightValues> white(qint64 mired, double brightness = 40.0, bool on = true)
    {
        auto values = std::make_unique<LightValues>(true, 0.0);
        values->setTemperature(mired);
        values->setBrightness(brightness);
        values->setOn(on ? 1 : 0);
        return values;
    }

    // Brightness is fixed at 60 and the light is on, so tests vary hue and saturation alone.
    static std::unique_ptr<LightValues> colour(double hue, double saturation)
    {
        auto values = std::make_unique<LightValues>(false, 0.0);
        values->setHue(hue);
        values->setSaturation(saturation);
        values->setBrightness(60.0);
        values->setOn(1);
        return values;
    }

    // The scene has an empty element list, and its name is made from the id: "a" gives "Scene a".
    static std::unique_ptr<LightValues> playing(const QString& sceneId)
    {
        auto values = std::make_unique<LightValues>(
            std::make_unique<LightScene>(sceneId, QStringLiteral("Scene ") + sceneId, SceneElement::List{}), 0.0);
        values->setBrightness(60.0);
        values->setOn(1);
        return values;
    }

    // The reply to the request text, parsed; nothing when there is none.
    std::optional<Json> reply(const QByteArray& request)
    {
        const std::optional<RemoteProtocolHandler::Reply> answer = m_handler->handleText(request);
        return answer ? JsonCoding::parse(answer->text) : std::nullopt;
    }

    // Gives the bytes unparsed, for tests of the exact text, such as the order of members, which
    // reply() loses.
    std::optional<QByteArray> replyText(const QByteArray& request)
    {
        const std::optional<RemoteProtocolHandler::Reply> answer = m_handler->handleText(request);
        return answer ? std::optional<QByteArray>(answer->text) : std::nullopt;
    }

    // Runs the changes the methods queued.
    static void applyQueuedChanges() { QCoreApplication::processEvents(); }

    // Declared first and therefore destroyed last, after what was built on it.
    LightRig m_rig{LightRig::Managers::one};
    FixedFavourites m_favourites;
    std::unique_ptr<RemoteMethods> m_methods;
    std::unique_ptr<RemoteProtocolHandler> m_handler;
    std::vector<std::unique_ptr<LightDevice>> m_lights;

private:
    // A store that hands out the test's favourites; the registries own what they are given, so each gets a view.
    class View final : public InertFavoriteColors, public InertFavoriteScenes {
    public:
        explicit View(FixedFavourites& favourites) : m_favourites(favourites) {}
        std::optional<QColor> color(int index) override
        {
            // An index outside the list gives nothing: with two colours, 0 and 1 work, 2 and -1 do
            // not.
            return index >= 0 && index < m_favourites.colours.size()
                       ? std::optional<QColor>(m_favourites.colours.at(index))
                       : std::nullopt;
        }
        QList<QColor> colors() override { return m_favourites.colours; }
        QStringList favoriteSceneIdentifiers() override
        {
            // Keeps the list's order, so position n here is the scene that scene(n) returns.
            QStringList ids;
            for (const auto& scene : m_favourites.scenes) {
                ids.append(scene->id());
            }
            return ids;
        }
        std::unique_ptr<LightScene> scene(int index) override
        {
            // The negative case is ruled out before the cast, which would turn -1 into a huge
            // position. The caller gets a copy it owns, and the original stays for the next view.
            return index >= 0 && index < static_cast<int>(m_favourites.scenes.size())
                       ? m_favourites.scenes.at(static_cast<std::size_t>(index))->copy()
                       : nullptr;
        }

    private:
        // Refers to the fixture's member, so a view must not be used once the fixture is gone.
        FixedFavourites& m_favourites;
    };
    // One View type serves both factories because it implements both interfaces.
    std::unique_ptr<View> share() { return std::make_unique<View>(m_favourites); }
};
