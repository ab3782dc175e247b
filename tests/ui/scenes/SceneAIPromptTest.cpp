#include "ui/scenes/SceneAIPrompt.h"
#include "devices/light/LightSceneControl.h"
#include "foundation/logging/Logger.h"
#include "scenes/ai/ArtificialIntelligenceSceneConnector.h"
#include "tests/support/LogCapture.h"
#include "tests/support/aiservice/ConfiguredAIService.h"
#include "tests/support/interfacerig/SceneListRig.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/ui/HeldKeyAnswers.h"
#include "tests/support/ui/SheetsShownPresenter.h"
#include "ui/sceneparameters/SceneParametersGridView.h"
#include "ui/scenes/ArtificialIntelligencePromptWindowController.h"
#include "ui/scenes/SceneColorListParameterViewController.h"
#include "ui/scenes/SceneListCommands.h"
#include "ui/scenes/SceneSliderParameterViewController.h"
#include "ui/sliders/IntegerSlider.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;
using Sheet = ArtificialIntelligencePromptWindowController;

// Five colours for a script that takes four; dynamism 0.6 is a pass of 8.3 s.
const QByteArray duskPalette = QByteArrayLiteral(R"({"scenes":[{"palette":{"explanation":"Dusk","colors":[
    {"weight":1,"color":"#102030","description":"night"},{"weight":9,"color":"#FF8000","description":"sun"},
    {"weight":5,"color":"#800080","description":"haze"},{"weight":3,"color":"#0000FF","description":"sea"},
    {"weight":2,"color":"#FFFFFF","description":"foam"}]},"params":{"dynamism":0.6}}]})");

// The scene list of a script strip with the AI palette service configured, its sheets shown as the program shows
// them: window-modal over the list's window.
class SceneAIPromptTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_rig.presentAlertsWith(m_dialogs);
        m_rig.offerAIPromptWith(m_connector.get());
        m_light = m_rig.lights().bringUpLights({"Strano Quen"}).first();
    }

    void TearDown() override { m_rig.release(); }

    // A new scene of the shipped script with the identifier's last part, selected with its editors built.
    SceneListViewController& showNewScene(const char* key)
    {
        SceneListViewController& list = m_rig.showSceneList(*m_light);
        list.commands()->addJavascriptScene(QStringLiteral("com.trandel.ld.sc.") + QString::fromLatin1(key));
        QCoreApplication::processEvents();
        // The prompt's row comes or goes with the editors: lay the page out again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(list.selectedTabIdentifier(), QStringLiteral("scene"));
        return list;
    }

    // Opens the prompt and searches with it.
    static Sheet& search(SceneListViewController& list, const QString& prompt)
    {
        list.aiPrompt()->button()->click();
        Sheet* sheet = list.aiPrompt()->aiController();
        if (sheet == nullptr) {
            throw std::runtime_error("the prompt did not open");
        }
        QTest::keyClicks(sheet->promptTextField(), prompt);
        QTest::mouseClick(sheet->searchButton(), Qt::LeftButton);
        return *sheet;
    }

    SceneListRig m_rig;
    ConfiguredAIService m_service;
    std::unique_ptr<ArtificialIntelligenceSceneConnector> m_connector =
        m_service.makeConnector(m_rig.lights().services().clock);
    SheetsShownPresenter m_dialogs;
    LightDevice* m_light = nullptr;
};

TEST_F(SceneAIPromptTest, APromptsPaletteBecomesTheScenesParametersHeldBackUntilActivated)
{
    SceneListViewController& list = showNewScene("comet");
    const QString identifier = list.selectedScene()->id();
    ASSERT_TRUE(list.aiPrompt()->selectedSceneSupportsAI());
    EXPECT_TRUE(list.aiPrompt()->button()->isVisible());
    EXPECT_EQ(list.parametersGridView()->y(), SceneAIPrompt::parametersTopWithButton);
    m_rig.lights().simulations()[0]->clearRequests();

    m_service.production.queueReply({200, duskPalette, {}});
    Sheet& sheet = search(list, QStringLiteral("Dusk at sea"));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.parentWidget(), list.window());
    ASSERT_TRUE(waitUntil([&list] { return list.aiPrompt()->aiController() == nullptr; }));

    // The script takes four colours: that many are asked for, and the heaviest four kept.
    ASSERT_EQ(m_service.production.requests().size(), 1);
    const std::optional<Json> body = JsonCoding::parse(m_service.production.requests().first().body);
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->at("maxColors"), Json(4));
    const Json colours = Json::array({"#FF8000", "#800080", "#0000FF", "#FFFFFF"});
    EXPECT_EQ(m_rig.storedValue(list, "colors"), colours);
    EXPECT_EQ(m_rig.storedValue(list, "speed"), Json(8300));

    // The light works with the stored scene, the rebuilt editors show it, and nothing reaches the light yet.
    EXPECT_TRUE(m_light->currentLightValues()->scene()->isEqual(*m_rig.stored(list)));
    EXPECT_EQ(list.selectedScene()->id(), identifier);
    QCoreApplication::processEvents();
    auto* colourEditor = m_rig.editor<SceneColorListParameterViewController>(list);
    auto* speedEditor = m_rig.editor<SceneSliderParameterViewController>(list);
    ASSERT_TRUE(colourEditor && speedEditor);
    EXPECT_EQ(colourEditor->colorTexts(), QStringList({QStringLiteral("#FF8000"), QStringLiteral("#800080"),
                                                       QStringLiteral("#0000FF"), QStringLiteral("#FFFFFF")}));
    EXPECT_EQ(speedEditor->slider()->value(), 8300);
    EXPECT_EQ(list.activatedTabViewIndex(), SceneListViewController::ActivatedTab::unconfirmedChanges);
    EXPECT_TRUE(m_light->lightValuesHeld());
    m_rig.lights().settle(3s);
    EXPECT_TRUE(m_rig.lightUploads(0).isEmpty());

    // Activate uploads the scene with the palette, which the light then confirms.
    list.activateButton()->click();
    ASSERT_TRUE(m_rig.untilActivated(list, *m_light));
    m_rig.lights().settle(3s);
    EXPECT_EQ(m_rig.lightUploads(0).size(), 1);
    EXPECT_EQ(list.activatedTabViewIndex(), SceneListViewController::ActivatedTab::nothingToActivate);
    EXPECT_TRUE(m_light->originalLightValues()->scene()->isEqual(*m_rig.stored(list)));
}

TEST_F(SceneAIPromptTest, AFailedRequestIsShownInTheSheetAndLeavesTheSceneAsItWas)
{
    SceneListViewController& list = showNewScene("comet");
    const std::unique_ptr<LightScene> before = m_rig.stored(list);
    m_rig.lights().simulations()[0]->clearRequests();

    m_service.production.queueReply({500, QByteArrayLiteral("busy"), {}});
    Sheet& sheet = search(list, QStringLiteral("Dusk at sea"));
    ASSERT_TRUE(waitUntil([&sheet] { return !sheet.showProgress(); }));
    EXPECT_TRUE(sheet.isVisible()) << "the sheet stays open for another try";
    EXPECT_TRUE(sheet.errorLabel()->isVisible());
    EXPECT_EQ(sheet.errorLabel()->text(), QStringLiteral("AI API returned HTTP error code 500."));
    EXPECT_EQ(list.aiPrompt()->aiController(), &sheet);
    EXPECT_TRUE(m_rig.stored(list)->isEqual(*before));

    // Giving up ends the sheet; the scene stays as it was, and nothing reached the light.
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(list.aiPrompt()->aiController(), nullptr);
    EXPECT_TRUE(m_rig.stored(list)->isEqual(*before));
    EXPECT_TRUE(m_light->currentLightValues()->scene()->isEqual(*before));
    m_rig.lights().settle(3s);
    EXPECT_TRUE(m_rig.lightUploads(0).isEmpty());
}

// The list may go while its prompt's sheet is open over the window that stays: the sheet ends without asking and
// goes the way every sheet goes, once the keys held for its window are answered.
TEST_F(SceneAIPromptTest, AListThatGoesEndsItsSheetWhichGoesOnceItsKeysAreAnswered)
{
    HeldKeyAnswers keys;
    QWidget window;
    window.resize(640, 400);
    QPointer<SceneListViewController> list = new SceneListViewController(m_rig.editorServices());
    list->setParent(&window);
    list->setRepresentedObject(m_light);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    list->commands()->addJavascriptScene(QStringLiteral("com.trandel.ld.sc.comet"));
    QCoreApplication::processEvents();
    list->aiPrompt()->button()->click();
    const QPointer<Sheet> sheet = list->aiPrompt()->aiController();
    ASSERT_FALSE(sheet.isNull());
    ASSERT_TRUE(sheet->isVisible());
    QTest::keyClicks(sheet->promptTextField(), QStringLiteral("Dusk at sea"));

    delete list.data();
    ASSERT_FALSE(sheet.isNull()) << "deleted before the keys held for it were answered";
    EXPECT_FALSE(sheet->isVisible());
    HeldKeyAnswers::runDeferredDeletes();
    EXPECT_FALSE(sheet.isNull());
    EXPECT_EQ(keys.waiting(), 1U);
    keys.answerAll();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(m_service.production.requests().isEmpty());
}

// The prompt is offered only where it can give the scene a palette: no dead button.
TEST_F(SceneAIPromptTest, ThePromptIsAbsentWithoutAServiceOrForAScriptWithoutPalettes)
{
    const auto withoutAddress = std::make_unique<ArtificialIntelligenceSceneConnector>(
        ArtificialIntelligenceSceneConnector::Endpoints{}, m_service.dataFolder(),
        QString::fromLatin1(ConfiguredAIService::password), m_rig.lights().services().clock);
    const struct {
        const char* name;
        ArtificialIntelligenceSceneConnector* connector;
        const char* script;
    } cases[] = {
        {"no service", nullptr, "comet"},
        {"a service without an address", withoutAddress.get(), "comet"},
        {"a script without palettes", m_connector.get(), "glitch"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        m_rig.offerAIPromptWith(entry.connector);
        SceneListViewController& list = showNewScene(entry.script);
        EXPECT_FALSE(list.aiPrompt()->selectedSceneSupportsAI());
        EXPECT_FALSE(list.aiPrompt()->button()->isVisible());
        EXPECT_EQ(list.parametersGridView()->y(), SceneAIPrompt::parametersTopWithoutButton);
        list.aiPrompt()->showAIControllerAction();
        EXPECT_EQ(list.aiPrompt()->aiController(), nullptr);
    }
    EXPECT_TRUE(m_service.production.requests().isEmpty());
}

// The answer belongs to the scene it was asked for, although another program had the strip play another scene
// while the service was thinking: the list follows the strip, and the palette still goes where it was asked.
TEST_F(SceneAIPromptTest, APaletteGoesToTheSceneItWasAskedForAfterTheSelectionMoved)
{
    SceneListViewController& list = showNewScene("comet");
    const QString asked = list.selectedScene()->id();
    const std::unique_ptr<LightScene> other = m_rig.favoriteScenes(*m_light).scene(0);
    ASSERT_NE(other->id(), asked);
    m_service.production.setHoldReplies(true);
    m_service.production.queueReply({200, duskPalette, {}});
    search(list, QStringLiteral("Dusk at sea"));
    ASSERT_TRUE(waitUntil([this] { return m_service.production.requests().size() == 1; }));

    m_light->sceneControl()->ensureSceneMode(other->copy());
    ASSERT_EQ(list.selectedScene()->id(), other->id());
    m_service.production.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&list] { return list.aiPrompt()->aiController() == nullptr; }));

    const Json colours = Json::array({"#FF8000", "#800080", "#0000FF", "#FFFFFF"});
    const auto storedColours = [this](const QString& identifier) {
        const std::unique_ptr<LightScene> scene = m_rig.favoriteScenes(*m_light).scene(identifier);
        const auto found = scene->sceneParameters()->find(QStringLiteral("colors"));
        return found == scene->sceneParameters()->end() ? Json() : found->second.value();
    };
    EXPECT_EQ(storedColours(asked), colours);
    EXPECT_TRUE(m_rig.favoriteScenes(*m_light).scene(other->id())->isEqual(*other));
    EXPECT_TRUE(m_light->currentLightValues()->scene()->isEqual(*other)) << "the strip plays the other scene as it was";
    EXPECT_EQ(list.selectedScene()->id(), other->id());
}

// A user's own script turns palettes into parameters as it likes; what it makes is checked as a pasted scene is.
class SceneAIPromptUserScriptTest : public SceneAIPromptTest {
protected:
    void SetUp() override
    {
        // The user's script answers a palette with what the palette's one colour describes.
        QFile script(m_userScenes.filePath(QStringLiteral("wild.js")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(R"(
defineScene({key: "wild", name: "Wild", colors: ["#FFFFFF", "#3060FF"], palette: true, parameters: [],
             render(numLeds, speed, colors) { return effect(numLeds, 1, speed, () => colors[0]); }});
const paletteParameters = parametersForAIColors;
parametersForAIColors = (parameters, colors, dynamism) => Object.assign(paletteParameters(parameters, colors, dynamism),
    {"a foreign parameter": {shellCommand: "reboot"}, "a value out of range": {speed: 1e9},
     "another script": {scene: "com.trandel.ld.sc.comet"}}[colors[0].description]);
)");
        script.close();
        m_rig.installSceneServices(m_userScenes.path());
        SceneAIPromptTest::SetUp();
    }

    static QByteArray palette(const char* description)
    {
        return QStringLiteral(R"({"scenes":[{"palette":{"explanation":"x","colors":[)"
                              R"({"weight":1,"color":"#FF8000","description":"%1"}]},"params":{"dynamism":0.6}}]})")
            .arg(QString::fromLatin1(description))
            .toUtf8();
    }

    QTemporaryDir m_userScenes;
};

TEST_F(SceneAIPromptUserScriptTest, WhatTheScriptMakesOfAPaletteIsCheckedBeforeItIsStored)
{
    SceneListViewController& list = showNewScene("wild");
    qsizetype alerts = 0;
    for (const char* refused : {"a foreign parameter", "a value out of range"}) {
        const std::unique_ptr<LightScene> before = m_rig.stored(list);
        LogCapture log;
        m_service.production.queueReply({200, palette(refused), {}});
        search(list, QStringLiteral("Dusk"));
        ASSERT_TRUE(waitUntil([&list] { return list.aiPrompt()->aiController() == nullptr; })) << refused;
        EXPECT_TRUE(m_rig.stored(list)->isEqual(*before)) << refused;
        EXPECT_TRUE(m_light->currentLightValues()->scene()->isEqual(*before)) << refused;
        ASSERT_TRUE(Logger::flush());
        EXPECT_EQ(log.count(QStringLiteral("made of a palette are refused")), 1) << refused;
        // Told, as a refused paste is, with the reason.
        ASSERT_EQ(m_dialogs.recorded.alerts().size(), ++alerts) << refused;
        const RecordingAlertPresenter::ShownAlert& told = m_dialogs.recorded.alerts().last();
        EXPECT_EQ(told.alert.messageText, QStringLiteral("The Colours Cannot Be Used")) << refused;
        EXPECT_FALSE(told.alert.informativeText.isEmpty()) << refused;
        EXPECT_EQ(told.parent, &list) << refused;
    }

    // The script cannot hand the scene to another script: the rest of its answer is taken.
    m_service.production.queueReply({200, palette("another script"), {}});
    search(list, QStringLiteral("Dusk"));
    ASSERT_TRUE(waitUntil([&list] { return list.aiPrompt()->aiController() == nullptr; }));
    EXPECT_EQ(m_rig.storedValue(list, "scene"), Json("com.trandel.ld.sc.wild"));
    EXPECT_EQ(m_rig.storedValue(list, "colors"), Json::array({"#FF8000"}));
    EXPECT_EQ(m_dialogs.recorded.alerts().size(), alerts) << "a palette taken is shown by the editors alone";
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
