/*
 * Checks what a light plays once one of its favourite scenes is removed. favouritesPlaying() fills
 * a store and puts a scene into the strip's current light values, removeScene() is handed the
 * strip along with the index, and playing() reads the strip's values back. The strip is therefore
 * the state shared between the store's work and the check.
 */
#include "scenes/favorites/FavoriteScenesStore.h"

#include "devices/products/ProductTable.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "tests/scenes/favorites/FavoritesTestFixture.h"
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"

namespace {
namespace LUMIDOCK_UNITY_ID {

// One default step is enough, as the checks compare ids only.
std::unique_ptr<LightScene> classic(const QString& id)
{
    SceneElement::List steps;
    steps.push_back(std::make_unique<SceneElement>());
    return std::make_unique<LightScene>(id, id, std::move(steps));
}

// A strip playing one of its favourites when a favourite is removed.
class FavoriteScenesRemovalTest : public LightTestFixture {
protected:
    void SetUp() override
    {
        LightTestFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_folder.filePath(QStringLiteral("defaults.conf")), m_rig.clock());
        m_strip = ProductTable::row(DeviceType::Code57)
                      .make(m_rig.management(), NetService(QStringLiteral("Strip"), QStringLiteral("_vlb._tcp.")));
        // The serial number is the one the store is created with in favouritesPlaying().
        m_strip->setCurrentAccessoryInfo(
            AccessoryInfo::decode(JsonCoding::dump({{"serialNumber", "STRIP"}, {"firmwareBuildNumber", 229}}), {})
                .take(),
            wholeRecordKey());
    }

    void TearDown() override
    {
        // The strip was made from the rig's management, so it goes before the base fixture is torn
        // down.
        m_strip.reset();
        LightTestFixture::TearDown();
    }

    // The favourites with these ids, the strip playing the one named.
    std::unique_ptr<FavoriteScenesStore> favouritesPlaying(const QStringList& ids, const QString& playing)
    {
        auto store = std::make_unique<FavoriteScenesStore>(QStringLiteral("STRIP"), false, *m_defaults,
                                                           m_notificationCenter, m_scripts);
        std::vector<std::unique_ptr<LightScene>> scenes;
        for (const QString& id : ids) {
            scenes.push_back(classic(id));
        }
        store->setScenes(std::move(scenes));
        // The strip gets its own scene object, so it can match a favourite by its id but not by
        // its address.
        m_strip->setCurrentLightValues(std::make_unique<LightValues>(classic(playing), 0.0), wholeRecordKey());
        return store;
    }

    QString playing() const
    {
        const LightScene* scene = m_strip->currentLightValues()->scene();
        // No scene gives an empty text, which is how the table below writes a strip that shows a
        // colour.
        return scene ? scene->id() : QString();
    }

    // Declared before the defaults and so destroyed after them: the folder outlasts the object
    // that uses a file in it.
    QTemporaryDir m_folder;
    std::unique_ptr<UserDefaults> m_defaults;
    NotificationCenter m_notificationCenter;
    FixedSceneScripts m_scripts;
    std::unique_ptr<LightDevice> m_strip;
};

TEST_F(FavoriteScenesRemovalTest, TheStripPlaysTheFirstRemainingFavouriteOrReturnsToAColour)
{
    // Removing the playing B from A, B, C moves the strip to A, and removing the playing A moves
    // it to B, the first one left. X is no favourite, so removing A does not disturb it. With the
    // last favourite gone there is no scene to move to.
    const struct {
        QStringList favourites;
        QString playing;
        int removed;
        QString playsAfter; // empty: a colour, no scene
    } cases[] = {
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("B"), 1, QStringLiteral("A")},
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("A"), 0, QStringLiteral("B")},
        {{QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("X"), 0, QStringLiteral("X")},
        {{QStringLiteral("A")}, QStringLiteral("A"), 0, QString()},
    };
    for (const auto& c : cases) {
        const auto store = favouritesPlaying(c.favourites, c.playing);
        EXPECT_TRUE(store->removeScene(c.removed, m_strip.get()));
        EXPECT_EQ(playing(), c.playsAfter)
            << c.favourites.join(QString()).toStdString() << " playing " << c.playing.toStdString();
        EXPECT_EQ(store->scenesCount(), c.favourites.size() - 1);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
