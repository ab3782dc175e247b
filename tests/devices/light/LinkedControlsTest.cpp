/*
 * Tests that an edit on one light is copied to the visible lights linked with it, and when it is
 * not. Each test adds lights through the fixture, edits one of them and reads the working values
 * of the others. Three things decide about a copy: whether the manager links controls at that
 * moment, whether a grouped update is already running, and whether the other light is of a
 * matching kind. Scenes have stricter conditions than plain values, as they also need the same
 * scene kind and a favourites store on the receiving side.
 */
#include "tests/devices/light/RecordingFavoriteScenes.h"
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include <QStringList>

namespace {
namespace LUMIDOCK_UNITY_ID {

std::unique_ptr<LightScene> scene(const QString& json)
{
    return LightScene::fromJson(JsonCoding::parse(json.toUtf8()).value()).take();
}

// Has no sceneParameters, which is what sets it apart from the script scene below; the two kinds
// must not be copied onto each other's lights.
std::unique_ptr<LightScene> classicScene(const char* id)
{
    return scene(QStringLiteral(R"({"id":"%1","name":"Classic","scene":[]})").arg(QLatin1String(id)));
}

std::unique_ptr<LightScene> scriptScene(const char* id)
{
    return scene(QStringLiteral(R"({"id":"%1","name":"Script","scene":[],"sceneParameters":{"scene":"x"}})")
                     .arg(QLatin1String(id)));
}

std::unique_ptr<AccessoryInfo> accessoryInfo(const QString& serialNumber)
{
    return AccessoryInfo::decode(JsonCoding::dump({{"serialNumber", JsonCoding::toStdString(serialNumber)}}), {})
        .take();
}

// Lights with working values, all visible to the manager, whose controls are linked unless a test says otherwise.
class LinkedControlsTest : public LightTestFixture {
protected:
    // Makes a light without a network service, since these tests only compare values in memory. It
    // starts at brightness 50 and joins the visible lights last, when its values are complete. The
    // order of the calls is the order in which linkedDevices lists the lights. The reference stays
    // valid as more are added, because the vector holds pointers.
    TestLight& add(const QString& serialNumber, TestLight::Capabilities capabilities = {})
    {
        m_lights.push_back(std::make_unique<TestLight>(m_rig.management(), std::nullopt, capabilities));
        TestLight& light = *m_lights.back();
        light.applyAccessoryInfo(accessoryInfo(serialNumber));
        auto values = std::make_unique<LightValues>(true, 0.0);
        values->setBrightness(50);
        light.setCurrentLightValues(std::move(values), wholeRecordKey());
        QList<LightDevice*> visible = m_rig.management().visibleDevices();
        visible.append(&light);
        m_rig.management().setVisibleDevices(visible);
        return light;
    }

    void SetUp() override
    {
        LightTestFixture::SetUp();
        m_rig.management().setLinksAccessoryControls(true);
    }

    void TearDown() override
    {
        // The lights were built on the rig's manager, so they go before the base class takes its
        // own parts down.
        m_lights.clear();
        LightTestFixture::TearDown();
    }

    std::vector<std::unique_ptr<TestLight>> m_lights;
};

TEST_F(LinkedControlsTest, AChangeIsCopiedToTheOtherLightsOfTheSameKindOnlyAndNotBack)
{
    TestLight& a = add(QStringLiteral("A"));
    TestLight& b = add(QStringLiteral("B"), {.minimumBrightness = 45.0});
    TestLight& c = add(QStringLiteral("C"), {.maximumBrightness = 30.0});
    TestLight& ambient = add(QStringLiteral("D"), {.isAmbientLight = true});
    EXPECT_EQ(a.linkedDevices(), (QList<LightDevice*>{&b, &c}));
    EXPECT_EQ(ambient.linkedDevices(), QList<LightDevice*>{});

    // The rows run on the same lights, one after the other. Brightness 40 shows the clamping: B
    // may not go below 45 and C not above 30, so they end at 45 and 30 while A keeps 40. The "on"
    // row edits the working values directly, which has to be copied just like an edit through the
    // light.
    const struct {
        const char* change;
        std::function<void(LightDevice&)> edit;
        std::function<QVariant(const LightValues&)> read;
        QVariant source, b, c;
    } cases[] = {
        {"brightness (each light's own range)", [](LightDevice& light) { light.setBrightness(40); },
         [](const LightValues& v) { return QVariant(v.brightness()); }, 40.0, 45.0, 30.0},
        {"on", [](LightDevice& light) { workingValues(light).setLightIsOn(true); },
         [](const LightValues& v) { return QVariant(v.lightIsOn()); }, true, true, true},
        {"hue", [](LightDevice& light) { light.setHue(120); }, [](const LightValues& v) { return QVariant(v.hue()); },
         120.0, 120.0, 120.0},
        {"saturation", [](LightDevice& light) { light.setSaturation(70); },
         [](const LightValues& v) { return QVariant(v.saturation()); }, 70.0, 70.0, 70.0},
        {"temperature (white mode untouched)", [](LightDevice& light) { light.setColorTemperature(300); },
         [](const LightValues& v) { return QVariant(v.temperature()); }, qint64(300), qint64(300), qint64(300)},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.change);
        const QVariant ambientBefore = entry.read(*ambient.currentLightValues());
        entry.edit(a);
        // C's clamped copy would come back to A and B if the copies were copied in turn.
        EXPECT_EQ(entry.read(*a.currentLightValues()), entry.source);
        EXPECT_EQ(entry.read(*b.currentLightValues()), entry.b);
        EXPECT_EQ(entry.read(*c.currentLightValues()), entry.c);
        EXPECT_EQ(entry.read(*ambient.currentLightValues()), ambientBefore) << "another kind of light";
        // The guard must be down again after each change, or the next row would copy nothing.
        EXPECT_FALSE(m_rig.management().isInGroupedUpdate());
    }
    EXPECT_TRUE(b.currentLightValues()->temperatureBased());
}

// Whether to link is decided at the moment of each edit, and a copy carries only the property that
// changed. A's hue of 200 was set while linking was off, so the later brightness of 30 reaches B
// without it.
TEST_F(LinkedControlsTest, NothingIsCopiedWhileTheDelegateSaysNoAndItIsAskedForEveryChange)
{
    TestLight& a = add(QStringLiteral("A"));
    TestLight& b = add(QStringLiteral("B"));

    m_rig.management().setLinksAccessoryControls(false);
    a.setBrightness(20);
    a.setHue(200);
    EXPECT_EQ(b.currentLightValues()->brightness(), 50.0);
    EXPECT_EQ(b.currentLightValues()->hue(), 0.0);

    // The answer may change between two edits (a modifier key held for one change only).
    m_rig.management().setLinksAccessoryControls(true);
    a.setBrightness(30);
    EXPECT_EQ(b.currentLightValues()->brightness(), 30.0);
    EXPECT_EQ(b.currentLightValues()->hue(), 0.0) << "earlier edits are not copied afterwards";

    // A guard left set by someone else's copy stops this one as well.
    m_rig.management().setIsInGroupedUpdate(true);
    a.setBrightness(60);
    EXPECT_EQ(b.currentLightValues()->brightness(), 30.0);
}

TEST_F(LinkedControlsTest, ReplacingTheWorkingValuesCopiesNothingButTheNewValuesAreFollowed)
{
    TestLight& a = add(QStringLiteral("A"));
    TestLight& b = add(QStringLiteral("B"));

    // Edits on this detached copy reach no other light, as it does not belong to A yet.
    std::unique_ptr<LightValues> replacement = a.currentLightValues()->copy();
    replacement->setBrightness(10);
    replacement->setLightIsOn(true);
    // Kept for comparing addresses only; the object must not be read once it has been replaced.
    const LightValues* old = a.currentLightValues();
    a.setCurrentLightValues(std::move(replacement), wholeRecordKey());
    EXPECT_NE(a.currentLightValues(), old);
    EXPECT_EQ(b.currentLightValues()->brightness(), 50.0);
    EXPECT_FALSE(b.currentLightValues()->lightIsOn());

    // B following to 25 shows that A listens to the new values object and not just to the one it
    // started with.
    workingValues(a).setBrightness(25);
    EXPECT_EQ(b.currentLightValues()->brightness(), 25.0);

    // A light without working values neither copies nor receives copies.
    a.setCurrentLightValues(nullptr, wholeRecordKey());
    // A is still visible and linked here but has no values to write to, so the copy has to pass
    // over it.
    b.setBrightness(70);
    EXPECT_EQ(b.currentLightValues()->brightness(), 70.0);
}

// Being linked and receiving a scene are separate questions. Once A holds a scene, linkedDevices
// drops the light without scene support, but it still lists the classic light and the one without
// a store, and neither of those takes the scene.
TEST_F(LinkedControlsTest, ScenesFollowOnlyLightsOfTheSameSceneKind)
{
    QStringList saved;
    m_rig.services().scenes.favoriteScenes().setFactory(
        [&saved](const QString& serialNumber, bool) -> std::unique_ptr<FavoriteScenesManager> {
            // The light "NOSTORE" has no favourites store.
            if (serialNumber == QStringLiteral("NOSTORE")) {
                return nullptr;
            }
            return std::make_unique<RecordingFavoriteScenes>(saved);
        });
    TestLight& a = add(QStringLiteral("A"), {.supportsScenes = true, .useJavascriptScenes = true});
    TestLight& script = add(QStringLiteral("B"), {.supportsScenes = true, .useJavascriptScenes = true});
    TestLight& classic = add(QStringLiteral("C"), {.supportsScenes = true});
    TestLight& plain = add(QStringLiteral("D"));
    TestLight& withoutStore = add(QStringLiteral("NOSTORE"), {.supportsScenes = true, .useJavascriptScenes = true});
    EXPECT_EQ(a.linkedDevices().size(), 4) << "without a scene the lights without scenes follow too";

    // Of the four lights that followed before, three remain, and only B fulfils both conditions
    // for a copy: script scenes and a favourites store.
    a.setScene(scriptScene("s1"));
    ASSERT_NE(a.currentLightValues()->scene(), nullptr);
    EXPECT_EQ(a.linkedDevices(), (QList<LightDevice*>{&script, &classic, &withoutStore}));
    ASSERT_NE(script.currentLightValues()->scene(), nullptr);
    EXPECT_EQ(script.currentLightValues()->scene()->id(), QStringLiteral("s1"));
    EXPECT_NE(script.currentLightValues()->scene(), a.currentLightValues()->scene()) << "each light owns its copy";
    EXPECT_EQ(classic.currentLightValues()->scene(), nullptr);
    EXPECT_EQ(plain.currentLightValues()->scene(), nullptr);
    EXPECT_EQ(withoutStore.currentLightValues()->scene(), nullptr);
    // The scene is saved once, although both A and B hold it afterwards.
    EXPECT_EQ(saved, QStringList{QStringLiteral("s1")});

    classic.setScene(classicScene("c1"));
    ASSERT_NE(classic.currentLightValues()->scene(), nullptr);
    EXPECT_EQ(script.currentLightValues()->scene()->id(), QStringLiteral("s1")) << "not copied across kinds";

    // A colour change leaves the scene on this light and on the linked lights of its kind; the others take the hue
    // and keep their scene.
    a.setHue(90);
    EXPECT_EQ(a.currentLightValues()->scene(), nullptr);
    EXPECT_EQ(script.currentLightValues()->scene(), nullptr);
    EXPECT_EQ(script.currentLightValues()->hue(), 90.0);
    EXPECT_EQ(classic.currentLightValues()->hue(), 90.0);
    // The classic light took the hue of 90 without losing c1, because A's change removes scenes
    // only from lights of A's own scene kind.
    ASSERT_NE(classic.currentLightValues()->scene(), nullptr);
    EXPECT_EQ(classic.currentLightValues()->scene()->id(), QStringLiteral("c1"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
