// A strip's scene coloured from a description, as a screen-reader user asks for it: the program runs configured for
// the AI palette service, here a fake one on loopback (its address and the credentials' password in the program's
// environment, the sealed credentials in its data folder); the prompt is typed into the sheet that the scene
// editor's button opens, and the palette the service answers becomes the scene's colours and speed, which reach the
// strip on Activate and not before. A failed request shows its error in the sheet and leaves the scene as it was.

#include "foundation/json/JsonCoding.h"
#include "tests/e2e/SceneEditorEndToEndTest.h"
#include "tests/support/aiservice/ConfiguredAIService.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString aiStripName = QStringLiteral("Mantel Strip");
const QString aiPrompt = QStringLiteral("Dusk at sea");

// Five colours, of which the script keeps the four heaviest; dynamism 0.8 makes a pass of 4.4 s.
const QByteArray duskPalette = QByteArrayLiteral(R"({"scenes":[{"palette":{"explanation":"Dusk","colors":[
    {"weight":1,"color":"#102030","description":"night"},{"weight":9,"color":"#FF8000","description":"sun"},
    {"weight":5,"color":"#800080","description":"haze"},{"weight":3,"color":"#0000FF","description":"sea"},
    {"weight":2,"color":"#FFFFFF","description":"foam"}]},"params":{"dynamism":0.8}}]})");
const Json duskColours = Json::array({"#FF8000", "#800080", "#0000FF", "#FFFFFF"});
constexpr int duskSpeedMs = 4400;

class SceneAIPromptEndToEndTest : public SceneEditorEndToEndTest {
protected:
    // The program with the service configured, the strip's scene chosen, its editors showing.
    void setUpCase() override
    {
        ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Strano Quen"), aiStripName));
        ASSERT_NO_FATAL_FAILURE(prepareProgram());
        LumidockProcess& process = m_program->process();
        process.setEnvironmentValue(QStringLiteral("AI_SCENE_SERVICE_URL"), m_service.production.url().toString());
        process.setEnvironmentValue(QStringLiteral("AI_CREDENTIALS_PASSWORD"),
                                    QString::fromLatin1(ConfiguredAIService::password));
        // The program's data folder, private as the program keeps it.
        const QString dataFolder = QDir(process.homePath()).filePath(QStringLiteral("data/Lumidock"));
        ASSERT_TRUE(QDir().mkpath(dataFolder) &&
                    QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(ConfiguredAIService::sealCredentials(dataFolder));
        ASSERT_TRUE(m_program->start()) << m_program->errorString().toStdString();

        ASSERT_NO_FATAL_FAILURE(chooseScene(aiStripName, flowScene));
        const std::optional<AccessibleObject> speed = waitForEditor({AccessibleRole::Slider, QStringLiteral("Speed")});
        ASSERT_TRUE(speed) << "the scene's editors did not show";
        m_speedBefore = speed->value();
        ASSERT_TRUE(m_speedBefore);
    }

    // Opens the prompt from the scene's editor, types the prompt into its field and searches; the sheet is then
    // m_sheet.
    void askForColours()
    {
        const std::optional<AccessibleObject> button =
            waitForEditor({AccessibleRole::PushButton, QStringLiteral("Colours from a Description")});
        ASSERT_TRUE(button) << "the scene editor offers no prompt; the program wrote:\n"
                            << m_program->output().toStdString();
        ASSERT_TRUE(button->doAction(QStringLiteral("Press")));
        m_sheet = m_program->waitFor({AccessibleRole::Dialog, QStringLiteral("Scene from a Description")});
        ASSERT_TRUE(m_sheet) << "no prompt sheet";
        const std::optional<AccessibleObject> field =
            AccessibilityClient::findBelow(*m_sheet, {std::nullopt, QStringLiteral("Scene description")});
        ASSERT_TRUE(field);
        ASSERT_TRUE(field->setText(aiPrompt));
        const std::optional<AccessibleObject> search =
            AccessibilityClient::findBelow(*m_sheet, {AccessibleRole::PushButton, QStringLiteral("Search")});
        ASSERT_TRUE(search);
        ASSERT_TRUE(waitUntil([&] { return search->hasState(AccessibleState::Sensitive); }, sceneEditorLimit))
            << "the typed prompt did not reach the sheet";
        ASSERT_TRUE(search->doAction(QStringLiteral("Press")));
    }

    // The scene's speed as its slider shows it now, read anew: the editors are made again when a palette replaces
    // the scene's parameters.
    std::optional<double> shownSpeed() const
    {
        const std::optional<AccessibleObject> speed =
            AccessibilityClient::findBelow(*m_settingsWindow, {AccessibleRole::Slider, QStringLiteral("Speed")});
        return speed ? speed->value() : std::nullopt;
    }

    // The one request the service received carried the prompt, signed, asking for as many colours as the script takes.
    void expectOneSignedRequest() const
    {
        ASSERT_EQ(m_service.production.requests().size(), 1);
        EXPECT_EQ(m_service.production.signatureChecks(), QList<bool>({true}));
        const std::optional<Json> body = JsonCoding::parse(m_service.production.requests().first().body);
        ASSERT_TRUE(body && body->is_object());
        EXPECT_EQ(body->value("prompt", Json()), Json(aiPrompt.toStdString()));
        EXPECT_EQ(body->value("maxColors", Json()), Json(4));
    }

    ConfiguredAIService m_service;
    std::optional<double> m_speedBefore;
    std::optional<AccessibleObject> m_sheet;
};

TEST_P(SceneAIPromptEndToEndTest, APalettesColoursAndSpeedReachTheStripOnActivate)
{
    m_service.production.queueReply({200, duskPalette, {}});
    ASSERT_NO_FATAL_FAILURE(askForColours());

    // The answer ends the sheet; the editors show the palette's speed, and the strip still receives nothing.
    EXPECT_TRUE(m_program->waitUntilGone({AccessibleRole::Dialog, QStringLiteral("Scene from a Description")}));
    ASSERT_NO_FATAL_FAILURE(expectOneSignedRequest());
    std::optional<double> speed;
    EXPECT_TRUE(waitUntil([&] { return (speed = shownSpeed()) == duskSpeedMs; }, sceneEditorLimit))
        << "the speed shows " << speed.value_or(-1);
    EXPECT_TRUE(stripReceivesNothing());

    // Activate uploads the scene with the palette's colours, which the strip reports back, and plays it at its speed.
    ASSERT_NO_FATAL_FAILURE(activate());
    const auto reported = [this] {
        Json lights = simulated(0).state(LightDocument::Lights);
        return lights["lights"][0]["metaData"];
    };
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<SceneEffect> effect = simulated(0).sceneEffect();
            return effect && effect->frameMs == duskSpeedMs / flowSceneFrames && reported().is_object();
        },
        sceneEditorLimit))
        << "the strip plays " << (simulated(0).sceneEffect() ? simulated(0).sceneEffect()->frameMs : 0) << " ms frames";
    const Json metaData = reported();
    EXPECT_EQ(metaData.value("scene", Json()), Json("com.trandel.ld.sc.flow"));
    EXPECT_EQ(metaData.value("colors", Json()), duskColours);
    EXPECT_EQ(metaData.value("speed", Json()), Json(duskSpeedMs));
}

TEST_P(SceneAIPromptEndToEndTest, AFailedRequestShowsInTheSheetAndLeavesTheSceneAsItWas)
{
    m_service.production.queueReply({500, QByteArrayLiteral("busy"), {}});
    ASSERT_NO_FATAL_FAILURE(askForColours());

    // The sheet stays open with the error, for another try.
    const QString error = QStringLiteral("AI API returned HTTP error code 500.");
    ASSERT_TRUE(m_program->waitFor({std::nullopt, error})) << "the sheet shows no error; the program wrote:\n"
                                                           << m_program->output().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectOneSignedRequest());

    // Giving up ends the sheet; the scene keeps its speed, and the strip receives nothing.
    const std::optional<AccessibleObject> cancel =
        AccessibilityClient::findBelow(*m_sheet, {AccessibleRole::PushButton, QStringLiteral("Cancel")});
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(cancel->doAction(QStringLiteral("Press")));
    EXPECT_TRUE(m_program->waitUntilGone({AccessibleRole::Dialog, QStringLiteral("Scene from a Description")}));
    EXPECT_EQ(shownSpeed(), m_speedBefore);
    EXPECT_TRUE(stripReceivesNothing());
}

INSTANTIATE_TEST_SUITE_P(Desktops, SceneAIPromptEndToEndTest,
                         ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
