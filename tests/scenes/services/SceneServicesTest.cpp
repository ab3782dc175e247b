/*
 * Runs the scene services against a simulated strip and checks both directions of the traffic.
 * Edits made to the strip's working values are sent as PUT requests, and the tests compare the
 * recorded body with the exact JSON expected. In the other direction, light values reported for
 * the strip must end up in the favourites store. The fixture builds the services over the shipped
 * scripts and a temporary folder, and each test starts with a strip that has finished initializing
 * and an empty request log.
 */
#include "scenes/services/SceneServices.h"

#include "devices/light/FavoriteScenesManager.h"
#include "devices/products/ProductTable.h"
#include "foundation/config/ProgramConfiguration.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "platform/UserDefaults.h"
#include "scenes/favorites/FavoriteScenesStore.h"
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include <QTemporaryDir>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A Strano Quen strip on a simulated light, with the program's scene services over the shipped scripts.
class SceneServicesTest : public LightTestFixture {
protected:
    // The strip talks to the simulated light while it initializes, so the recorded requests are
    // cleared last. Otherwise an initialization request could be taken for a test's own upload.
    void SetUp() override
    {
        LightTestFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_simulated = &m_rig.simulate(QStringLiteral("Strano Quen"), QStringLiteral("SN1"));
        m_strip = ProductTable::row(DeviceType::Code206)
                      .make(m_rig.management(), LightRig::serviceFor(*m_simulated, QStringLiteral("Strip")));
        m_strip->setReachable(true);
        ASSERT_TRUE(m_rig.advanceUntil([this] { return !m_strip->initializing(); }));
        m_simulated->clearRequests();
    }

    // The strip was made from m_rig's management and service, so it is released before the base
    // fixture tears down.
    void TearDown() override
    {
        m_strip.reset();
        LightTestFixture::TearDown();
    }

    // Sends the strip's edit and waits for the strip to confirm it; the body it sent.
    QByteArray upload()
    {
        EXPECT_TRUE(m_strip->sendDataToDevicesIfNeeded());
        // Both conditions are needed: the strip must have finished its update, and a PUT must
        // really have reached the light.
        EXPECT_TRUE(m_rig.advanceUntil([this] {
            return !m_strip->updatingLightValues() &&
                   !m_simulated->requestsTo("PUT", QStringLiteral("/velbrin/lights")).isEmpty();
        }));
        const QList<RecordedRequest> uploads = m_simulated->requestsTo("PUT", QStringLiteral("/velbrin/lights"));
        // Clearing after the list is copied lets the next call see only its own uploads.
        m_simulated->clearRequests();
        return uploads.isEmpty() ? QByteArray() : uploads.last().body;
    }

    // Declaration order matters here: m_defaults and m_sceneServices take paths from m_folder in
    // their initializers, and m_sceneServices also takes the clock, defaults and notification
    // center declared above it. Destruction runs in reverse, so the folder goes last.
    QTemporaryDir m_folder;
    UserDefaults m_defaults{m_folder.filePath(QStringLiteral("defaults.conf")), m_rig.clock()};
    NotificationCenter m_notificationCenter;
    // Renderings run in real time: the watchdog must not stop one while the test's clock races ahead.
    SystemClock m_scriptClock;
    SceneServices m_sceneServices{m_rig.services().scenes,
                                  m_scriptClock,
                                  m_defaults,
                                  m_notificationCenter,
                                  ProgramConfiguration(),
                                  QStringLiteral(LUMIDOCK_RESOURCES_DIR "/javascript-scenes"),
                                  QString(),
                                  m_folder.path()};
    SimulatedLight* m_simulated = nullptr;
    std::unique_ptr<LightDevice> m_strip;
};

TEST_F(SceneServicesTest, TheStripReceivesItsScriptSceneAndEachLaterChangeOnItsOwn)
{
    const QString flow = QStringLiteral("com.trandel.ld.sc.flow");
    m_strip->setScene(std::make_unique<LightScene>(QStringLiteral("favourite-1"), QStringLiteral("Evening"),
                                                   sceneParametersForIdentifier(flow)));
    // The body is ignored here, but the call empties the request log before the single changes are
    // compared.
    upload();
    ASSERT_TRUE(m_simulated->sceneEffect());
    EXPECT_EQ(m_simulated->sceneEffect()->leds, m_simulated->product().ledCount);
    EXPECT_EQ(m_simulated->state(LightDocument::Lights)["lights"][0]["metaData"]["scene"],
              JsonCoding::toStdString(flow));

    // Each row edits one value and expects a body without the values that stayed the same. The
    // rows build on each other: the rename acts on the scene set above and carries its id along
    // with the new name.
    const struct {
        const char* what;
        std::function<void(LightValues&)> change;
        QByteArray body;
    } changes[] = {
        {"on", [](LightValues& values) { values.setLightIsOn(true); }, R"({"numberOfLights":1,"lights":[{"on":1}]})"},
        {"brightness", [](LightValues& values) { values.setBrightness(30); },
         R"({"numberOfLights":1,"lights":[{"brightness":30}]})"},
        {"rename", [](LightValues& values) { values.scene()->setName(QStringLiteral("Dusk")); },
         R"({"numberOfLights":1,"lights":[{"id":"favourite-1","name":"Dusk"}]})"},
    };
    for (const auto& c : changes) {
        c.change(workingValues(*m_strip));
        EXPECT_EQ(upload(), c.body) << c.what;
    }
    EXPECT_EQ(m_simulated->state(LightDocument::Lights)["lights"][0]["name"], "Dusk");
}

TEST_F(SceneServicesTest, TheProgramsStoresKeepTheScenesAStripReports)
{
    FavoriteScenesManager* favourites = FavoriteScenesManager::manager(m_strip.get());
    ASSERT_NE(favourites, nullptr);
    auto* store = dynamic_cast<FavoriteScenesStore*>(favourites);
    ASSERT_NE(store, nullptr);
    // The shipped favourites take indexes 0 to 11, so the reported scene's index 12 below means
    // that it was appended and replaced none of them.
    EXPECT_EQ(store->scenesCount(), 12) << "one favourite per shipped script";

    const LightScene reported(QStringLiteral("from-the-strip"), QStringLiteral("Elsewhere"),
                              sceneParametersForIdentifier(QStringLiteral("com.trandel.ld.sc.comet")));
    // The strip's values get a copy, which leaves the original for the index lookup below.
    m_strip->willChangeCurrentLightValues(LightValues(reported.copy(), 0.0));
    ASSERT_NE(store->scene(QStringLiteral("from-the-strip")), nullptr);
    EXPECT_EQ(store->index(reported), 12);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
