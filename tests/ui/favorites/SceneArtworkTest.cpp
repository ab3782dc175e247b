/*
 * Checks where the colours of a script scene's ring come from and when they become available. The
 * fixture writes two small scripts into a temporary folder and builds a script library over it;
 * the artwork under test answers from that library, and a favourite button draws what the artwork
 * answers. The library loads on turns of the event loop, so a test that needs colours waits for it
 * first. The last test skips that wait to see what happens before and after loading.
 */
#include "ui/favorites/SceneArtwork.h"
#include "foundation/lightvalues/LightScene.h"
#include "scenes/scripts/SceneScriptFolders.h"
#include "scenes/scripts/SceneScriptLibrary.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"
#include "tests/support/ui/TransparentRender.h"
#include "ui/favorites/FavoriteButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A script keeping the contract, with a colour list parameter and, optionally, colours of its own.
QByteArray script(const QString& identifier, const QString& extra)
{
    // Both places of %1 take the identifier, so a script's name and identifier are the same. The
    // two-argument arg() fills %1 and %2 in one pass, so text put in is not searched for markers
    // again.
    return QStringLiteral(R"(
function getName() { return "%1"; }
function getIdentifier() { return "%1"; }
function getParameters() {
    return [{type: "color_list", name: "colors", title: "Colours", max: 4, default: ["#0000FF", "#FFFF00"]}];
}
function getIcon() { return "not an image"; }
function generateScene(sceneID, sceneName, numLeds, parameters) { return {}; }
function deflatedSceneRequest(scene, lightsOn, brightness, parameters) { return utf8Bytes("{}"); }
function toggleSceneOnRequest(sceneID, lightsOn) { return "{}"; }
function changeBrightnessRequest(sceneID, brightness) { return "{}"; }
function changeSceneNameRequest(sceneID, sceneName) { return "{}"; }
%2
)")
        .arg(identifier, extra)
        .toUtf8();
}

class SceneArtworkTest : public ::testing::Test {
protected:
    // The folder must be complete before the library is made from it, so the scripts are written
    // first.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        const QDir bundle(m_root.filePath(QStringLiteral("bundle")));
        QDir().mkpath(bundle.path());
        // The scripts call utf8Bytes without defining it, so the program's own bytes.inc.js is put
        // beside them.
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMIDOCK_RESOURCES_DIR "/javascript-scenes/bytes.inc.js"),
                                bundle.filePath(QStringLiteral("bytes.inc.js"))));
        // Only "glow" has getColors; "plain" leaves the defaults of its colour list as the one
        // source of colours.
        write(
            bundle.filePath(QStringLiteral("glow.js")),
            script(QStringLiteral("glow"), QStringLiteral("function getColors() { return ['#FF0000', '#00FF00']; }")));
        write(bundle.filePath(QStringLiteral("plain.js")), script(QStringLiteral("plain"), QString()));
        m_library = std::make_unique<SceneScriptLibrary>(SceneScriptFolders::find(bundle.path(), QString()), m_clock);
    }

    // The library loads on turns of the event loop.
    void waitForLoading()
    {
        ASSERT_TRUE(waitUntil([this] { return m_library->hasLoadedAllScenes(); }));
    }

    // ASSERT macros return from the function without a value, so a helper that uses them has to be
    // void.
    static void write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Id and name are the same whatever the identifier, so differing answers can only come from
    // the "scene" parameter, which names the script.
    static std::unique_ptr<LightScene> scriptScene(const QString& identifier)
    {
        const SceneParameters parameters{{QStringLiteral("scene"), SceneValue(QVariant(identifier))}};
        return std::make_unique<LightScene>(QStringLiteral("favourite-7"), QStringLiteral("Glow"), parameters);
    }

    QTemporaryDir m_root;
    ManualClock m_clock;
    // Declared after the folder and the clock, so it is destroyed before them.
    std::unique_ptr<SceneScriptLibrary> m_library;
};

TEST_F(SceneArtworkTest, ScriptColoursElseParameterColours)
{
    LibrarySceneArtwork artwork(*m_library);
    waitForLoading();
    EXPECT_EQ(artwork.colorsForScene(*scriptScene(QStringLiteral("glow"))),
              (QList<QColor>{QColor(255, 0, 0), QColor(0, 255, 0)}));
    // The scene carries no colours of its own, so these are the script's defaults, blue and
    // yellow.
    EXPECT_EQ(artwork.colorsForScene(*scriptScene(QStringLiteral("plain"))),
              (QList<QColor>{QColor(0, 0, 255), QColor(255, 255, 0)}));
    EXPECT_FALSE(artwork.colorsForScene(*scriptScene(QStringLiteral("unknown"))));
    EXPECT_FALSE(artwork.iconForScene(*scriptScene(QStringLiteral("glow")))); // its icon is no image
}

TEST_F(SceneArtworkTest, ButtonDrawsTheScriptsColoursAsItsRing)
{
    // Declared before the button, which is given its address, so that it outlives the button.
    LibrarySceneArtwork artwork(*m_library);
    waitForLoading();
    FavoriteButton button;
    button.resize(32, 32);
    button.appearance().setSceneArtwork(&artwork);
    button.appearance().setLightScene(scriptScene(QStringLiteral("glow")).get());
    const QImage image = renderTransparent(button);
    // Two arcs: red from the top clockwise to the bottom, green back up the left side.
    EXPECT_TRUE(colorsClose(image.pixelColor(26, 16), QColor(255, 0, 0), 40));
    EXPECT_TRUE(colorsClose(image.pixelColor(6, 16), QColor(0, 255, 0), 40));

    // With the artwork taken away the same pixel is fully transparent, so the red above came from
    // the artwork and not from the button itself.
    button.appearance().setSceneArtwork(nullptr);
    EXPECT_EQ(renderTransparent(button).pixelColor(26, 16).alpha(), 0);
}

// Drawing right after start must not make the library load every script at once: the ring comes once it has.
TEST_F(SceneArtworkTest, AnswersNothingUntilTheLibraryHasLoadedAndThenChanges)
{
    LibrarySceneArtwork artwork(*m_library);
    // The spy has to be there before the event loop turns, or it would miss the one signal.
    QSignalSpy changes(&artwork, &SceneArtwork::artworkChanged);
    FavoriteButton button;
    button.resize(32, 32);
    button.appearance().setSceneArtwork(&artwork);
    button.appearance().setLightScene(scriptScene(QStringLiteral("glow")).get());
    EXPECT_EQ(renderTransparent(button).pixelColor(26, 16).alpha(), 0);
    EXPECT_FALSE(artwork.colorsForScene(*scriptScene(QStringLiteral("plain"))));
    // Neither drawing nor asking directly may have triggered the loading.
    EXPECT_FALSE(m_library->hasLoadedAllScenes());

    ASSERT_TRUE(waitUntil([&changes] { return changes.size() == 1; }));
    EXPECT_TRUE(m_library->hasLoadedAllScenes());
    // The scene is not set again: the same button draws the ring once the artwork can answer.
    EXPECT_TRUE(colorsClose(renderTransparent(button).pixelColor(26, 16), QColor(255, 0, 0), 40));
    // One more turn of the event loop, to catch a second signal that was still queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.size(), 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
