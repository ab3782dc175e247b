/*
 * Checks the scene scripts and byte helpers in the resources folder, from the script to what a
 * strip would make of the body. The helpers are first run alone in a plain engine and compared
 * with Qt's Base64 and the inflater. The scenes are then loaded through SceneScriptLibrary, with
 * no user folder, and rendered by way of renderedRequest(); full bodies are inflated, parsed as
 * JSON and decoded into an effect by SceneEffect, while the smaller ones are compared byte for
 * byte.
 */
#include "scenes/scripts/SceneScriptFolders.h"
#include "scenes/scripts/SceneScriptLibrary.h"

#include "foundation/requests/ZlibInflate.h"
#include "tests/scenes/scripts/RenderedRequest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/lightsim/SceneEffect.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"

#include <QFile>
#include <QJSEngine>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString shippedFolder = QStringLiteral(LUMIDOCK_RESOURCES_DIR "/javascript-scenes");

// The order matters: the list is compared with the library's load order, so a new scene has to be
// entered at its place.
QStringList shippedIdentifiers()
{
    QStringList identifiers;
    for (const char* name : {"comet", "dynamic", "flow", "fusion", "glitch", "kaleidoscope", "pendulum", "rainbow-pro",
                             "spectrum", "stargazer", "trailblazer", "trickle"}) {
        identifiers.append(QStringLiteral("com.trandel.ld.sc.") + QLatin1String(name));
    }
    return identifiers;
}

// The byte helpers every full scene goes through, against Qt's Base64 and the strip's inflater: every remainder of
// three for the Base64 padding, and the lengths around a stored block's limit for the zlib stream. The helpers read
// 32-bit words where the bytes start at a multiple of four, and bytes one at a time elsewhere: both roads are taken.
TEST(ShippedBytesTest, Base64OfTheZlibStreamGivesBackTheBytes)
{
    QFile file(shippedFolder + QStringLiteral("/bytes.inc.js"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJSEngine engine;
    ASSERT_FALSE(engine.evaluate(QString::fromUtf8(file.readAll())).isError());
    const auto bytes = [](int length) {
        QByteArray made(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i) {
            // The same formula as in the script text below, so both sides make equal bytes without
            // passing them across: 11, 48, 85 and so on. As 37 is odd, all 256 values occur before
            // the row repeats.
            made[i] = static_cast<char>((i * 37 + 11) & 255);
        }
        return made;
    };
    // A stored block holds at most 65535 bytes, so length 65535 needs one block, 65536 two and
    // 140000 three.
    for (const int skipped : {0, 1}) {
        // The bytes from the skipped one on: a view that starts off a multiple of four when one is skipped.
        for (const int length : {0, 1, 2, 3, 4, 5, 11, 12, 13, 65535, 65536, 140000}) {
            const QString input =
                QStringLiteral("Uint8Array.from({length: %1}, (_, i) => (i * 37 + 11) & 255).subarray(%2)")
                    .arg(QString::number(length + skipped), QString::number(skipped));
            // Made one byte longer and then cut, as subarray() does it: with one byte skipped,
            // both sides start at 48 instead of 11.
            const QByteArray expected = bytes(length + skipped).mid(skipped);
            const QJSValue base64 = engine.evaluate(QStringLiteral("fromByteArray(%1)").arg(input));
            EXPECT_EQ(base64.toString().toLatin1(), expected.toBase64()) << length << " " << skipped;
            const QJSValue stream = engine.evaluate(QStringLiteral("fromByteArray(zlibStored(%1))").arg(input));
            // Without this option Qt passes over characters that do not belong to Base64, and a
            // faulty text could still decode.
            const auto decoded =
                QByteArray::fromBase64Encoding(stream.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            ASSERT_TRUE(decoded) << length << " " << skipped;
            EXPECT_EQ(ZlibInflate::inflated(*decoded, 1024 * 1024).data, expected) << length << " " << skipped;
        }
    }
}

class ShippedScenesTest : public ::testing::Test {
protected:
    // Renders a full scene by default. `change` runs last and may therefore replace any of the
    // values set here.
    std::optional<QByteArray> render(const QString& identifier, int leds,
                                     const std::function<void(SceneGenerator::SceneRequestInfo&)>& change = {})
    {
        SceneGenerator::SceneRequestInfo info;
        info.identifier = QStringLiteral("favourite");
        // Quotation marks and a letter outside ASCII make sure that the name is escaped and
        // encoded properly on its way into the body.
        info.sceneName = QStringLiteral("Évening \"glow\"");
        info.ledCount = leds;
        info.lightOn = true;
        info.brightness = 40;
        info.parameters = {{QStringLiteral("scene"), identifier}};
        if (change) {
            change(info);
        }
        return renderedRequest(m_library, identifier, info);
    }

    // Stands still: no rendering is stopped, however slow the machine.
    ManualClock m_clock;
    // Stands before the library, so that it is already listening when the scripts are loaded; the
    // clock has to come first as well, since the library is given it on construction.
    LogCapture m_log;
    SceneScriptLibrary m_library{SceneScriptFolders::find(shippedFolder, QString()), m_clock};
};

TEST_F(ShippedScenesTest, EveryShippedSceneLoadsWithColoursAnIconAndParameters)
{
    // Loads all the scripts at once, so the questions in the loop meet a complete library.
    EXPECT_EQ(m_library.sceneIdentifiers(), shippedIdentifiers());
    for (const QString& identifier : shippedIdentifiers()) {
        const std::optional<QStringList> colours = m_library.colors(identifier, std::nullopt);
        EXPECT_TRUE(colours && !colours->isEmpty()) << identifier.toStdString();
        const std::optional<QImage> icon = m_library.iconForScene(identifier, std::nullopt);
        ASSERT_TRUE(icon) << identifier.toStdString();
        EXPECT_EQ(icon->size(), QSize(16, 16));
        EXPECT_GE(m_library.parameterConfigs(identifier, std::nullopt)->size(), 2U) << identifier.toStdString();
    }
    EXPECT_EQ(m_log.count(QStringLiteral("Exception")), 0);
}

TEST_F(ShippedScenesTest, EveryShippedSceneRendersAnEffectTheStripDecodesForAnyLength)
{
    for (const QString& identifier : shippedIdentifiers()) {
        // A single LED is the edge case for effects that divide by the length or look at
        // neighbours.
        for (const int leds : {1, 60, 300}) {
            const std::optional<QByteArray> body = render(identifier, leds);
            ASSERT_TRUE(body) << identifier.toStdString() << " " << leds;
            // The body is already the zlib stream itself, no longer Base64. The second argument
            // caps the inflated size at 1 MiB.
            const std::optional<QByteArray> text = ZlibInflate::inflated(*body, 1024 * 1024).data;
            ASSERT_TRUE(text) << identifier.toStdString();
            // A text that does not parse becomes a null value, so the comparisons below fail
            // instead of reading an empty result.
            const Json light = JsonCoding::parse(*text).value_or(Json())["lights"][0];
            EXPECT_EQ(light["metaData"]["scene"], JsonCoding::toStdString(identifier));
            EXPECT_EQ(light["name"], "Évening \"glow\"");
            EXPECT_EQ(light["brightness"], 40);
            QString reason;
            const std::optional<SceneEffect> effect = SceneEffect::decode(light["effect"], &reason);
            ASSERT_TRUE(effect) << identifier.toStdString() << " " << leds << ": " << reason.toStdString();
            EXPECT_EQ(effect->leds, leds);
        }
    }
}

// The frames are written into the body as bytes, after everything else: parameters of any kind and a name outside
// ASCII still come back from the strip as they were sent, and the body still inflates to the effect.
TEST_F(ShippedScenesTest, TheFullSceneCarriesItsNameAndParametersUnchanged)
{
    const QString flow = QStringLiteral("com.trandel.ld.sc.flow");
    // Awkward on purpose: a parameter that is itself called "frames", and a text with quotation
    // marks, a row of closing brackets like those that end a document, and a character that takes
    // two UTF-16 units.
    const QVariantMap parameters{
        {QStringLiteral("scene"), flow},
        {QStringLiteral("colors"), QStringList{QStringLiteral("#FF0000"), QStringLiteral("#00FF00")}},
        {QStringLiteral("frames"), QVariantList()},
        {QStringLiteral("note"), QStringLiteral("\u00fcber \"quoted\" ]}}]} \U0001F600")},
    };
    const std::optional<QByteArray> body = render(flow, 30, [&](SceneGenerator::SceneRequestInfo& info) {
        // Replaces the whole map that render() filled in, which is why `parameters` has to name
        // the scene again.
        info.parameters = parameters;
        info.sceneName = QStringLiteral("Nuit \u00e9toil\u00e9e \U0001F319");
    });
    ASSERT_TRUE(body);
    const std::optional<QByteArray> text = ZlibInflate::inflated(*body, 1024 * 1024).data;
    ASSERT_TRUE(text);
    const Json light = JsonCoding::parse(*text).value_or(Json())["lights"][0];
    EXPECT_EQ(light["name"], "Nuit \u00e9toil\u00e9e \U0001F319");
    // Compares the complete object, so a parameter that was added, lost or altered on the way
    // fails the test.
    EXPECT_EQ(light["metaData"], Json({{"scene", "com.trandel.ld.sc.flow"},
                                       {"colors", {"#FF0000", "#00FF00"}},
                                       {"frames", Json::array()},
                                       {"note", "\u00fcber \"quoted\" ]}}]} \U0001F600"}}));
    QString reason;
    const std::optional<SceneEffect> effect = SceneEffect::decode(light["effect"], &reason);
    ASSERT_TRUE(effect) << reason.toStdString();
    EXPECT_EQ(effect->leds, 30);
    // Red and green are the gradient's ends.
    EXPECT_EQ(effect->frames.at(0).at(0), 0xFF0000U);
}

TEST_F(ShippedScenesTest, TheSmallerRequestsAreTheLightsDocumentsOfOneChange)
{
    const QString comet = shippedIdentifiers().first();
    const struct {
        // Turns the full request of render() into one for a single change; the body then holds
        // that field, plus the id for a new name. Switching off is sent as the number 0, not as
        // false.
        std::function<void(SceneGenerator::SceneRequestInfo&)> change;
        QByteArray body;
    } cases[] = {
        {[](auto& info) { info.toggleOnly = true, info.lightOn = false; },
         R"({"numberOfLights":1,"lights":[{"on":0}]})"},
        {[](auto& info) { info.brightnessOnly = true; }, R"({"numberOfLights":1,"lights":[{"brightness":40}]})"},
        {[](auto& info) { info.sceneNameOnly = true, info.sceneName = QStringLiteral("Dusk"); },
         R"({"numberOfLights":1,"lights":[{"id":"favourite","name":"Dusk"}]})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(render(comet, 60, c.change), c.body);
    }
}

TEST_F(ShippedScenesTest, PalettesBecomeTheColoursAndSpeedOfTheScenesThatTakeThem)
{
    // Counts the scenes actually checked, because the loop skips those without palette support and
    // would otherwise pass with none.
    int palettes = 0;
    for (const SceneInfo& scene : m_library.availableScenes()) {
        if (!scene.supportsAI) {
            continue;
        }
        ++palettes;
        const std::optional<SceneParameters> made =
            m_library.parametersForAIScene(scene.identifier, sceneParametersForIdentifier(scene.identifier),
                                           QList<AISceneColor>{{1, QStringLiteral("#102030"), QStringLiteral("a")},
                                                               {5, QStringLiteral("#ff0000"), QStringLiteral("b")}},
                                           0.5);
        ASSERT_TRUE(made) << scene.identifier.toStdString();
        // The heavier colour comes first: #ff0000 with weight 5 goes before #102030 with weight 1,
        // and its letters are turned into capitals.
        EXPECT_EQ(made->at(QStringLiteral("colors")).toJson(), Json({"#FF0000", "#102030"}));
        // The same dynamism of 0.5 has to give the same speed in each scene that takes a palette.
        EXPECT_EQ(made->at(QStringLiteral("speed")).toJson(), Json(10250));
    }
    EXPECT_GE(palettes, 8);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
