#include "devices/light/LightSceneControl.h"
#include "devices/manager/DeviceManager.h"
#include "foundation/colour/ColourHelpers.h"
#include "foundation/lightvalues/LightValues.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/RigFixture.h"
#include "tests/support/interfacerig/RecordingFirmwareUpdateFlow.h"
#include "tests/support/interfacerig/SceneListRig.h"
#include "tests/support/ui/CloseKeys.h"
#include "tests/support/ui/DesktopDrag.h"
#include "tests/support/ui/WidgetInput.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/colors/ColorSelectionViewController.h"
#include "ui/scenes/SceneClipboard.h"
#include "ui/scenes/SceneElementEditor.h"
#include "ui/scenes/SceneListCommands.h"
#include "ui/scenes/SceneSliderParameterViewController.h"
#include "ui/settings/DeviceSettingsTabSlot.h"
#include "ui/settings/GeneralDeviceSettingsViewController.h"
#include "ui/settings/LightSettingsWindowController.h"
#include "ui/settings/SettingsTabViewController.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/IntegerSlider.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDrag>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

class SceneListTest : public RigFixture<SceneListRig> {
protected:
    std::unique_ptr<LightSettingsWindowController> showPickedScene(LightDevice& light);
    static SceneListViewController* scenesTab(const LightSettingsWindowController& window);

    RecordingFirmwareUpdateFlow m_firmwareUpdates;
};

TEST_F(SceneListTest, AClassicStripsScenesAreAddedRenamedDuplicatedResetAndDeleted)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    SceneListViewController& list = m_rig.showSceneList(light);
    SceneListCommands& commands = *list.commands();
    const QStringList shipped = m_rig.sceneNames(light);
    ASSERT_EQ(list.scenesModel()->rowCount(), shipped.size());
    EXPECT_EQ(list.activateSceneView()->height(), 0) << "a classic strip activates every change at once";

    // Selecting a scene plays it at once: nothing is held back.
    m_rig.clickRow(list, 1);
    EXPECT_EQ(m_rig.workingSceneId(light), list.selectedScene()->id());
    EXPECT_FALSE(light.lightValuesHeld());
    EXPECT_EQ(list.selectedTabIdentifier(), QStringLiteral("empty")) << "the page follows on the next turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(list.selectedTabIdentifier(), QStringLiteral("legacy"));

    // Add makes a new scene at the end and selects it; renaming it in the list stores the name.
    commands.addSceneAction();
    ASSERT_EQ(list.scenesModel()->rowCount(), shipped.size() + 1);
    const QString added = list.selectedScene()->id();
    EXPECT_EQ(m_rig.favoriteScenes(light).favoriteSceneIdentifiers().last(), added);
    EXPECT_EQ(m_rig.workingSceneId(light), added);
    const QModelIndex addedRow = list.scenesModel()->index(shipped.size());
    EXPECT_EQ(addedRow.data(Qt::DisplayRole).toString(), QStringLiteral("Untitled Scene")) << "shown while unnamed";
    EXPECT_EQ(addedRow.data(Qt::EditRole).toString(), QString()) << "a name is typed from empty";
    commands.renameSceneAction();
    const auto* editor = list.scenesTableView()->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor != nullptr && editor->isVisible()) << "the name is edited in place";
    list.scenesModel()->setData(list.scenesModel()->index(shipped.size()), QStringLiteral("Dusk"), Qt::EditRole);
    EXPECT_EQ(m_rig.favoriteScenes(light).scene(added)->name(), QStringLiteral("Dusk"));

    // A duplicate is a new scene with the name's suffix.
    commands.duplicateSceneAction();
    EXPECT_EQ(m_rig.sceneNames(light).last(), QStringLiteral("Dusk copy"));
    EXPECT_NE(list.selectedScene()->id(), added);
    EXPECT_FALSE(commands.canReset()) << "the user's own scene has no default";

    // A shipped scene comes back as shipped after "Reset".
    list.select(m_rig.favoriteScenes(light).favoriteSceneIdentifiers().first());
    m_rig.favoriteScenes(light).rename(list.selectedScene()->id(), QStringLiteral("Mine"));
    list.reloadScenes();
    ASSERT_EQ(m_rig.sceneNames(light).first(), QStringLiteral("Mine"));
    ASSERT_TRUE(commands.canReset());
    m_rig.alerts().answerNextAlert({0, false});
    commands.resetSceneAction();
    EXPECT_EQ(m_rig.alerts().alerts().last().alert.messageText, QStringLiteral("Reset Scene?"));
    EXPECT_EQ(m_rig.sceneNames(light).first(), shipped.first());

    // Deleting asks; cancelling keeps the scene, confirming removes it.
    list.select(added);
    commands.deleteSceneAction();
    EXPECT_EQ(m_rig.alerts().alerts().last().alert.messageText, QStringLiteral("Delete the Scene \"Dusk\"?"));
    EXPECT_TRUE(m_rig.favoriteScenes(light).scene(added));
    m_rig.alerts().answerNextAlert({0, false});
    commands.deleteSceneAction();
    EXPECT_FALSE(m_rig.favoriteScenes(light).scene(added));
    EXPECT_FALSE(list.scenesModel()->row(added));
}

TEST_F(SceneListTest, ARowDroppedBetweenTwoOthersLandsBetweenThem)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    SceneListViewController& list = m_rig.showSceneList(light);
    const QStringList before = m_rig.sceneNames(light);
    ASSERT_GE(before.size(), 4);

    // The first row, dragged by the user and dropped on the upper edge of the third row.
    QListView* table = list.scenesTableView();
    auto* drag = new QDrag(table);
    drag->setMimeData(list.scenesModel()->mimeData({list.scenesModel()->index(0)}));
    const QRect third = table->visualRect(list.scenesModel()->index(2));
    const QPoint above = third.topLeft() + QPoint(20, 2);
    EXPECT_EQ(DesktopDrag::carry(*drag, *table->viewport(), {above - QPoint(0, 10), above}), Qt::MoveAction);

    QStringList expected = before;
    expected.move(0, 1);
    EXPECT_EQ(m_rig.sceneNames(light), expected);
    EXPECT_EQ(list.scenesModel()->scene(1)->name(), before[0]);

    // Dropped onto a row, a scene is refused; dropped below the last row, it ends last.
    const QModelIndex first = list.scenesModel()->index(0);
    std::unique_ptr<QMimeData> data(list.scenesModel()->mimeData({first}));
    EXPECT_FALSE(list.scenesModel()->canDropMimeData(data.get(), Qt::MoveAction, -1, -1, list.scenesModel()->index(3)));
    EXPECT_TRUE(list.scenesModel()->dropMimeData(data.get(), Qt::MoveAction, -1, -1, {}));
    EXPECT_EQ(m_rig.sceneNames(light).last(), expected.first());
}

TEST_F(SceneListTest, AScenePastesIntoAnotherLightOfItsKindUnderANewId)
{
    const QList<LightDevice*> lights = m_rig.lights().bringUpLights({"Strano", "Strano", "Strano Quen"});
    SceneListViewController& from = m_rig.showSceneList(*lights[0]);
    SceneListViewController& to = m_rig.showSceneList(*lights[1]);
    SceneListViewController& scripts = m_rig.showSceneList(*lights[2]);

    from.select(m_rig.favoriteScenes(*lights[0]).favoriteSceneIdentifiers().at(1));
    const QString copied = from.selectedScene()->id();
    from.commands()->copySceneAction();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{SceneClipboard::classicSceneType});

    // A classic scene is not offered to a light of script scenes.
    EXPECT_FALSE(scripts.commands()->sceneFromPasteboard());
    to.commands()->validateMenuItems();
    const int before = m_rig.favoriteScenes(*lights[1]).scenesCount();
    to.commands()->pasteSceneAction();
    to.commands()->pasteSceneAction();
    const QStringList identifiers = m_rig.favoriteScenes(*lights[1]).favoriteSceneIdentifiers();
    ASSERT_EQ(identifiers.size(), before + 2);
    EXPECT_NE(identifiers[before], copied);
    EXPECT_NE(identifiers[before], identifiers[before + 1]);
    EXPECT_EQ(m_rig.favoriteScenes(*lights[1]).scene(identifiers[before])->name(), from.selectedScene()->name());
    EXPECT_EQ(to.selectedScene()->id(), identifiers[before + 1]);
    EXPECT_TRUE(m_rig.alerts().alerts().isEmpty());

    // A script scene goes to the script light only.
    scripts.select(m_rig.favoriteScenes(*lights[2]).favoriteSceneIdentifiers().first());
    scripts.commands()->copySceneAction();
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{SceneClipboard::scriptSceneType});
    EXPECT_FALSE(to.commands()->sceneFromPasteboard());
    const int scriptScenes = m_rig.favoriteScenes(*lights[2]).scenesCount();
    scripts.commands()->pasteSceneAction();
    EXPECT_EQ(m_rig.favoriteScenes(*lights[2]).scenesCount(), scriptScenes + 1);
}

TEST_F(SceneListTest, AHostileClipboardIsRefusedWithAMessageAndNothingStored)
{
    const QList<LightDevice*> lights = m_rig.lights().bringUpLights({"Strano", "Strano Quen"});
    SceneListViewController& classic = m_rig.showSceneList(*lights[0]);
    SceneListViewController& scripts = m_rig.showSceneList(*lights[1]);
    const std::unique_ptr<LightScene> script = m_rig.favoriteScenes(*lights[1]).scene(0);
    ASSERT_TRUE(script && script->isJavascriptScene());
    Json foreign = *script->toJson();
    foreign["sceneParameters"]["shellCommand"] = "reboot";
    const Json step = {
        {"hue", 120}, {"saturation", 100}, {"brightness", 50}, {"durationMs", 3000}, {"transitionMs", 1}};
    Json outOfRange = {{"id", "X"}, {"name", "Hot"}, {"scene", Json::array({step})}};
    outOfRange["scene"][0]["brightness"] = 1e9;
    Json oversized = {
        {"id", "X"}, {"name", std::string(ScenePasteCheck::maximumPayloadBytes, 'x')}, {"scene", Json::array({step})}};

    struct Case {
        const char* what;
        SceneListViewController* list;
        LightDevice* light;
        QString type;
        Json payload;
    };
    for (const Case& c :
         {Case{"a foreign parameter", &scripts, lights[1], SceneClipboard::scriptSceneType, foreign},
          Case{"a value out of range", &classic, lights[0], SceneClipboard::classicSceneType, outOfRange},
          Case{"an oversized payload", &classic, lights[0], SceneClipboard::classicSceneType, oversized}}) {
        auto* data = new QMimeData;
        data->setData(c.type, QByteArray::fromStdString(c.payload.dump()));
        QGuiApplication::clipboard()->setMimeData(data);
        const QStringList stored = m_rig.favoriteScenes(*c.light).favoriteSceneIdentifiers();
        const QString playing = m_rig.workingSceneId(*c.light);
        const qsizetype alerts = m_rig.alerts().alerts().size();
        c.list->commands()->pasteSceneAction();
        ASSERT_EQ(m_rig.alerts().alerts().size(), alerts + 1) << c.what;
        EXPECT_EQ(m_rig.alerts().alerts().last().alert.messageText, QStringLiteral("The Scene Cannot Be Pasted"))
            << c.what;
        EXPECT_FALSE(m_rig.alerts().alerts().last().alert.informativeText.isEmpty()) << c.what;
        EXPECT_EQ(m_rig.favoriteScenes(*c.light).favoriteSceneIdentifiers(), stored) << c.what;
        EXPECT_EQ(m_rig.workingSceneId(*c.light), playing) << c.what;
    }
}

TEST_F(SceneListTest, AScriptSceneIsHeldBackUntilActivatedAndThenUploadedOnce)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
    SceneListViewController& list = m_rig.showSceneList(light);
    ASSERT_GE(list.scenesModel()->rowCount(), 2);
    EXPECT_EQ(list.activateSceneView()->height(), SceneListViewController::activateAreaHeight);
    const int other = list.scenesModel()->row(m_rig.workingSceneId(light)).value_or(-1) == 1 ? 0 : 1;
    m_rig.lights().simulations()[0]->clearRequests();

    // Selecting holds the light's uploads back: the working scene changes, nothing reaches the light.
    m_rig.clickRow(list, other);
    const QString selected = list.selectedScene()->id();
    EXPECT_TRUE(light.lightValuesHeld());
    EXPECT_EQ(m_rig.workingSceneId(light), selected);
    EXPECT_EQ(list.activatedTabViewIndex(), SceneListViewController::ActivatedTab::unconfirmedChanges);
    EXPECT_TRUE(list.activateButton()->isEnabled());
    m_rig.lights().settleUntilDelivered({&light}, 3s);
    EXPECT_TRUE(m_rig.lightUploads(0).isEmpty());

    // Activate lets exactly one upload of the rendered scene through; once answered, nothing is held back until the
    // next change.
    list.activateButton()->click();
    EXPECT_FALSE(light.lightValuesHeld());
    m_rig.lights().manager().report(DeviceEvent::willUploadScene, &light);
    EXPECT_TRUE(list.uploadingScene());
    EXPECT_EQ(list.activatedTabViewIndex(), SceneListViewController::ActivatedTab::uploading);
    ASSERT_TRUE(m_rig.untilActivated(list, light));
    EXPECT_FALSE(light.lightValuesHeld());
    m_rig.lights().settleUntilDelivered({&light}, 3s);
    ASSERT_EQ(m_rig.lightUploads(0).size(), 1);
    EXPECT_TRUE(m_rig.lights().simulations()[0]->sceneEffect().has_value());

    // The checkmark follows the scene the light confirmed.
    EXPECT_EQ(list.activatedTabViewIndex(), SceneListViewController::ActivatedTab::nothingToActivate);
    for (int row = 0; row < list.scenesModel()->rowCount(); ++row) {
        EXPECT_EQ(list.scenesModel()->index(row).data(SceneListModel::checkmarkRole).toBool(), row == other) << row;
    }
}

TEST_F(SceneListTest, ClosingWithAnEditedUnactivatedSceneAsksFirst)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
    SceneListViewController& list = m_rig.showSceneList(light);
    ASSERT_TRUE(list.confirmSkipActivatingScene()) << "nothing changed";
    EXPECT_FALSE(light.lightValuesHeld());
    EXPECT_TRUE(m_rig.alerts().alerts().isEmpty());

    // The confirmed scene, edited but not activated.
    m_rig.clickRow(list, 0);
    list.activateButton()->click();
    ASSERT_TRUE(m_rig.untilActivated(list, light));
    ASSERT_NE(light.originalLightValues()->scene(), nullptr);
    const std::unique_ptr<LightScene> confirmed = light.originalLightValues()->scene()->copy();
    std::unique_ptr<LightScene> edited = confirmed->copy();
    edited->setName(QStringLiteral("Edited"));
    SceneParameters parameters = copySceneParameters(edited->sceneParameters().value());
    parameters.insert_or_assign(QStringLiteral("edited"), SceneValue(QVariant(1)));
    edited->setSceneParameters(std::move(parameters));
    light.setScene(std::move(edited));
    ASSERT_TRUE(light.lightValuesHeld()) << "an edit of the scene waits for Activate";

    EXPECT_FALSE(list.confirmSkipActivatingScene()) << "Cancel keeps the window";
    ASSERT_EQ(m_rig.alerts().alerts().size(), 1);
    EXPECT_EQ(m_rig.alerts().alerts().last().alert.messageText, QStringLiteral("Skip Activating Scene?"));
    EXPECT_EQ(m_rig.alerts().alerts().last().alert.informativeText,
              QStringLiteral("Do you want to skip activating the scene \"Edited\" and all its changes?"));
    EXPECT_TRUE(light.lightValuesHeld());
    EXPECT_EQ(light.currentLightValues()->scene()->name(), QStringLiteral("Edited"));

    m_rig.alerts().answerNextAlert({0, false});
    EXPECT_TRUE(list.confirmSkipActivatingScene());
    EXPECT_TRUE(light.currentLightValues()->scene()->isEqual(*confirmed));
    EXPECT_EQ(m_rig.favoriteScenes(light).scene(confirmed->id())->name(), confirmed->name());
    EXPECT_FALSE(light.lightValuesHeld());

    // Another scene selected and not activated: dropped without asking.
    const int other = list.scenesModel()->row(confirmed->id()).value_or(-1) == 1 ? 0 : 1;
    m_rig.clickRow(list, other);
    ASSERT_NE(m_rig.workingSceneId(light), confirmed->id());
    EXPECT_TRUE(list.confirmSkipActivatingScene());
    EXPECT_EQ(m_rig.alerts().alerts().size(), 2);
    EXPECT_EQ(m_rig.workingSceneId(light), confirmed->id());
    EXPECT_FALSE(light.lightValuesHeld());
}

// A settings window of the light on its scenes tab, whose content is the scene list, with another scene than the one
// the light plays picked in it and not activated: the list holds the light's values back.
std::unique_ptr<LightSettingsWindowController> SceneListTest::showPickedScene(LightDevice& light)
{
    LightSettingsServices services{m_rig.interfaceServices(m_rig.alerts()), m_rig.handledInput(), m_firmwareUpdates};
    services.makeTabContent = [this](const LightSettingsServices& given,
                                     DeviceSettingsTab tab) -> std::unique_ptr<DeviceSettingsViewController> {
        if (tab != DeviceSettingsTab::Scenes) {
            return ColorSelectionViewController::colorsTabMaker()(given, tab);
        }
        return std::make_unique<SceneListViewController>(m_rig.editorServices());
    };
    auto window = std::make_unique<LightSettingsWindowController>(services);
    window->settingsTabViewController()->configure(light, false);
    window->settingsTabViewController()->selectTab(DeviceSettingsTab::Scenes);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    SceneListViewController* list = scenesTab(*window);
    if (list == nullptr || list->lightDevice() != &light) {
        ADD_FAILURE() << "the scenes tab does not show the light";
        return window;
    }
    const int other = list->scenesModel()->row(m_rig.workingSceneId(light)).value_or(-1) == 1 ? 0 : 1;
    m_rig.clickRow(*list, other);
    EXPECT_TRUE(light.lightValuesHeld());
    return window;
}

SceneListViewController* SceneListTest::scenesTab(const LightSettingsWindowController& window)
{
    return qobject_cast<SceneListViewController*>(
        window.settingsTabViewController()->scenesViewController()->controller());
}

// A scene picked and not activated leaves the strip showing its colour, and the colours tab shows that colour and
// brightness, never a colour nobody chose. A brightness set there goes to the strip in that colour, dropping the
// picked scene, as a colour chosen instead of a scene does. Once the strip plays a scene, the tab shows no colour.
TEST_F(SceneListTest, TheColoursTabShowsTheColourTheStripShowsWhileAPickedSceneWaits)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
    SimulatedLight& simulated = *m_rig.lights().simulations()[0];
    const std::unique_ptr<LightSettingsWindowController> window = showPickedScene(light);
    const LightValues& confirmed = *light.originalLightValues();
    ASSERT_EQ(confirmed.scene(), nullptr);
    const QColor shown =
        ColourHelpers::fromVelbrinHsb(confirmed.hue(), confirmed.saturation(), confirmed.brightness(), true).value();
    const double brightness = confirmed.brightness();

    SettingsTabViewController& tabs = *window->settingsTabViewController();
    tabs.selectTab(DeviceSettingsTab::Colors);
    auto* colours = qobject_cast<ColorSelectionViewController*>(tabs.colorsViewController()->controller());
    ASSERT_NE(colours, nullptr);
    const LumidockColorPicker& picker = *colours->colorPicker();
    EXPECT_EQ(picker.color(), shown);
    EXPECT_TRUE(picker.showsMarker());
    EXPECT_EQ(colours->brightness(), brightness);
    EXPECT_TRUE(colours->brightnessSlider()->isEnabled());
    m_rig.lights().settleUntilDelivered({&light}, 2s);
    EXPECT_TRUE(light.lightValuesHeld());
    EXPECT_TRUE(m_rig.lightUploads(0).isEmpty()) << "looking sends nothing";

    colours->increaseBrightnessButton()->click();
    EXPECT_FALSE(light.lightValuesHeld());
    EXPECT_EQ(light.currentLightValues()->scene(), nullptr);
    ASSERT_TRUE(m_rig.lights().advanceUntil([&] {
        const Json strip = simulated.state(LightDocument::Lights)["lights"][0];
        return strip.value("brightness", 0.0) == brightness + ColorSelectionTarget::brightnessStep;
    }));
    const Json strip = simulated.state(LightDocument::Lights)["lights"][0];
    EXPECT_EQ(strip.value("hue", 0), confirmed.hue());
    EXPECT_FALSE(strip.contains("scene")) << "the picked scene is dropped";
    m_rig.lights().settleUntilDelivered({&light}, 2s);

    tabs.selectTab(DeviceSettingsTab::Scenes);
    SceneListViewController& list = *scenesTab(*window);
    m_rig.clickRow(list, 0);
    list.activateButton()->click();
    ASSERT_TRUE(m_rig.untilActivated(list, light));
    tabs.selectTab(DeviceSettingsTab::Colors);
    EXPECT_FALSE(picker.color().isValid());
    EXPECT_FALSE(picker.showsMarker());
    EXPECT_FALSE(colours->brightnessSlider()->isEnabled());
}

// Another edit held back with a picked scene (the strip switched from elsewhere, as the local control server does)
// stays when the colours tab is edited: the scene goes for the colour the strip shows, and the switch goes out with it.
TEST_F(SceneListTest, AColoursTabEditDropsThePickedSceneButNotAnEditHeldWithIt)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
    SimulatedLight& simulated = *m_rig.lights().simulations()[0];
    const std::unique_ptr<LightSettingsWindowController> window = showPickedScene(light);
    const std::unique_ptr<LightValues> confirmed = light.originalLightValues()->copy();
    ASSERT_EQ(confirmed->scene(), nullptr);
    const bool switched = !confirmed->lightIsOn();
    light.setPowerOn(switched);
    m_rig.lights().settleUntilDelivered({&light}, 2s);
    EXPECT_TRUE(m_rig.lightUploads(0).isEmpty()) << "the switch waits with the scene";

    SettingsTabViewController& tabs = *window->settingsTabViewController();
    tabs.selectTab(DeviceSettingsTab::Colors);
    auto* colours = qobject_cast<ColorSelectionViewController*>(tabs.colorsViewController()->controller());
    ASSERT_NE(colours, nullptr);
    colours->increaseBrightnessButton()->click();
    EXPECT_EQ(light.currentLightValues()->scene(), nullptr);
    EXPECT_EQ(light.currentLightValues()->lightIsOn(), switched);
    const double brightness = confirmed->brightness() + ColorSelectionTarget::brightnessStep;
    ASSERT_TRUE(m_rig.lights().advanceUntil(
        [&] { return simulated.state(LightDocument::Lights)["lights"][0].value("brightness", 0.0) == brightness; }));
    const Json strip = simulated.state(LightDocument::Lights)["lights"][0];
    EXPECT_EQ(strip.value("on", -1), switched ? 1 : 0) << strip.dump();
    EXPECT_EQ(strip.value("hue", 0.0), confirmed->hue()) << strip.dump();
    EXPECT_EQ(strip.value("saturation", 0.0), confirmed->saturation()) << strip.dump();
    EXPECT_FALSE(strip.contains("scene")) << strip.dump();
}

// A scene the strip refused is put back, and with it goes what Activate let through: picked again, it waits for
// Activate as any pick does.
TEST_F(SceneListTest, ASceneTheStripRefusedWaitsForActivateWhenPickedAgain)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
    SimulatedLight& simulated = *m_rig.lights().simulations()[0];
    SceneListViewController& list = m_rig.showSceneList(light);
    const std::optional<int> playing = list.scenesModel()->row(m_rig.workingSceneId(light));
    const int other = playing.value_or(-1) == 1 ? 0 : 1;
    const int back = other == 0 ? 1 : 0;
    simulated.clearRequests();
    simulated.faults().add(RequestMatch::to("PUT", QStringLiteral("/velbrin/lights")), Fault::withStatus(400));

    m_rig.clickRow(list, other);
    const QString picked = m_rig.workingSceneId(light);
    list.activateButton()->click();
    ASSERT_TRUE(m_rig.lights().advanceUntil(
        [&] { return m_rig.lightUploads(0).size() == 1 && !list.uploadingScene() && !light.updatingLightValues(); }));
    ASSERT_NE(m_rig.workingSceneId(light), picked) << "the refused scene is put back";

    m_rig.clickRow(list, back);
    m_rig.clickRow(list, other);
    ASSERT_EQ(m_rig.workingSceneId(light), picked);
    EXPECT_TRUE(light.lightValuesHeld());
    EXPECT_EQ(list.activatedTabViewIndex(), SceneListViewController::ActivatedTab::unconfirmedChanges);
    m_rig.lights().settleUntilDelivered({&light}, 3s);
    EXPECT_EQ(m_rig.lightUploads(0).size(), 1) << "sent without Activate";

    list.activateButton()->click();
    EXPECT_TRUE(m_rig.untilActivated(list, light));
    EXPECT_EQ(m_rig.lightUploads(0).size(), 2);
}

// The list holds the scene it edits, not what the other tabs edit: the light's settings, changed on the general tab
// while a picked scene waits for Activate, go to the light at once.
TEST_F(SceneListTest, AGeneralTabChangeMadeAfterALookAtTheScenesTabReachesTheLight)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
    SimulatedLight& simulated = *m_rig.lights().simulations()[0];
    const std::unique_ptr<LightSettingsWindowController> window = showPickedScene(light);
    simulated.clearRequests();

    window->settingsTabViewController()->selectTab(DeviceSettingsTab::General);
    QComboBox* powerOn = window->settingsTabViewController()->generalViewController()->widgets().powerOnBehaviorPopUp;
    const int before = simulated.state(LightDocument::Settings).value("powerOnBehavior", 0);
    const int item = powerOn->currentIndex() == 1 ? 0 : 1;
    powerOn->setCurrentIndex(item);
    emit powerOn->activated(item);
    const int chosen = light.currentLightSettings()->powerOnBehavior();
    ASSERT_NE(chosen, before);
    EXPECT_TRUE(m_rig.lights().advanceUntil([&simulated, chosen] {
        return simulated.state(LightDocument::Settings).value("powerOnBehavior", 0) == chosen;
    }));
    m_rig.lights().settleUntilDelivered({&light}, 2s);
    EXPECT_TRUE(light.lightValuesHeld());
    EXPECT_TRUE(m_rig.lightUploads(0).isEmpty()) << "the picked scene waits for Activate";
}

// However the settings window ends, the light is held back no more: what it plays goes on being sent.
TEST_F(SceneListTest, ASettingsWindowClosedByAnyPathLeavesNoHold)
{
    enum class Path { closeButton, closeKey, programQuits, lightGoesAndComesBack };
    const struct {
        const char* what;
        Path path;
        CloseKey key;
    } cases[] = {
        {"the close button", Path::closeButton, {}},
        {closeKeys[0].name, Path::closeKey, closeKeys[0]},
        {closeKeys[1].name, Path::closeKey, closeKeys[1]},
        {"the program quitting", Path::programQuits, {}},
        {"the light going away and coming back", Path::lightGoesAndComesBack, {}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
        SimulatedLight& simulated = *m_rig.lights().simulations()[index];
        std::unique_ptr<LightSettingsWindowController> window = showPickedScene(light);
        QPointer<SceneListViewController> list = scenesTab(*window);
        QPointer<LightDevice> shown = &light;
        simulated.clearRequests();
        switch (c.path) {
        case Path::closeButton:
            window->close();
            break;
        case Path::closeKey: {
            ASSERT_TRUE(WidgetInput::showActive(*window));
            QWidget* focus = window->focusWidget();
            QTest::keyClick(focus != nullptr ? focus : window.get(), c.key.key, c.key.modifiers);
            break;
        }
        case Path::programQuits:
            // The modal session ends with the program, and the window with it, closed by no one.
            window.reset();
            break;
        case Path::lightGoesAndComesBack: {
            const NetService service = *light.bonjourService();
            m_rig.lights().manager().bonjourBrowserDidRemoveService(m_rig.lights().vlbBrowser(), service);
            LightRig::runDeferredDeletes();
            ASSERT_TRUE(shown.isNull());
            shown = LightRig::addLight(m_rig.lights().manager(), service);
            ASSERT_TRUE(m_rig.lights().advanceUntil([&list, &shown] {
                return list->lightDevice() == shown && !shown->initializing();
            })) << "the tab follows the light's new object";
            break;
        }
        }
        if (window != nullptr && c.path != Path::lightGoesAndComesBack) {
            EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(list == nullptr || list->lightDevice() == nullptr);
        }
        ASSERT_FALSE(shown.isNull());
        EXPECT_FALSE(shown->lightValuesHeld());
        shown->setBrightness(shown->currentLightValues()->brightness() == 30 ? 40 : 30);
        EXPECT_TRUE(m_rig.lights().advanceUntil([this, index] { return !m_rig.lightUploads(index).isEmpty(); }))
            << "a change goes out";
        EXPECT_TRUE(m_rig.alerts().alerts().isEmpty()) << "another scene picked is dropped without asking";
        window.reset();
        ++index;
    }
}

// A colour chosen elsewhere (the colours tab, the light's row) leaves the scene, and with it what the list held.
TEST_F(SceneListTest, AColourChosenInsteadOfThePickedSceneGoesOutAtOnce)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
    const std::unique_ptr<LightSettingsWindowController> window = showPickedScene(light);
    m_rig.lights().simulations()[0]->clearRequests();

    light.sceneControl()->ensureColorMode(QColor(Qt::red));
    EXPECT_FALSE(light.lightValuesHeld());
    EXPECT_TRUE(m_rig.lights().advanceUntil(
        [&light] { return light.originalLightValues()->isEqual(*light.currentLightValues()); }));
    EXPECT_EQ(light.originalLightValues()->scene(), nullptr);
    EXPECT_EQ(m_rig.lightUploads(0).size(), 1);
}

// The favourites own a scene's name. The strip's copy of its scene keeps the name it was given, so neither an edit
// made from that copy, nor a poll that brings it back, nor the list shown again may put the old name back.
TEST_F(SceneListTest, ARenamedSceneKeepsItsNameThroughEditsPollsAndReopening)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    SceneListViewController& list = m_rig.showSceneList(light);
    list.commands()->addSceneAction();
    const QString added = list.selectedScene()->id();
    const QModelIndex row = list.scenesModel()->index(*list.scenesModel()->row(added));
    list.scenesModel()->setData(row, QStringLiteral("Dusk"), Qt::EditRole);
    const auto names = [&] {
        const QModelIndex shown = list.scenesModel()->index(*list.scenesModel()->row(added));
        return QStringList{m_rig.favoriteScenes(light).scene(added)->name(), shown.data().toString()};
    };
    const QStringList dusk{QStringLiteral("Dusk"), QStringLiteral("Dusk")};
    ASSERT_EQ(names(), dusk);

    QCoreApplication::processEvents();
    list.elementEditor()->addColor();
    QApplication::activePopupWidget()->close();
    ASSERT_EQ(m_rig.favoriteScenes(light).scene(added)->count(), 2);
    EXPECT_EQ(names(), dusk) << "after a colour is added";

    // The strip, changed from its own buttons, reports its scene under the old name.
    ASSERT_TRUE(m_rig.lights().advanceUntil([&] { return !m_rig.lightUploads(0).isEmpty(); }));
    m_rig.lights().settle(2s);
    Json state = m_rig.lights().simulations()[0]->state(LightDocument::Lights);
    state["lights"][0]["brightness"] = 55;
    m_rig.lights().simulations()[0]->setState(LightDocument::Lights, state);
    light.requestGetLightValues({});
    ASSERT_TRUE(m_rig.lights().advanceUntil([&light] { return light.currentLightValues()->brightness() == 55; }));
    EXPECT_EQ(names(), dusk) << "after a poll";

    list.setRepresentedObject(nullptr);
    list.setRepresentedObject(&light);
    EXPECT_EQ(names(), dusk) << "after the list is shown again";
}

// A renamed scene that the strip plays reaches the strip under its new name: the strip's own copy of the scene takes
// it, so the next upload carries it, and so does what is reported about the scene the strip plays. On a strip of
// script scenes a rename alone holds nothing back.
TEST_F(SceneListTest, ARenameOfTheSceneTheStripPlaysReachesTheStrip)
{
    const QList<LightDevice*> strips = m_rig.lights().bringUpLights({"Strano", "Strano Quen"});
    for (int index = 0; index < strips.size(); ++index) {
        LightDevice& light = *strips.at(index);
        SCOPED_TRACE(light.typeName().toStdString());
        SceneListViewController& list = m_rig.showSceneList(light);
        const int other = list.scenesModel()->row(m_rig.workingSceneId(light)).value_or(-1) == 1 ? 0 : 1;
        m_rig.clickRow(list, other);
        list.activateButton()->click();
        ASSERT_TRUE(m_rig.untilActivated(list, light));
        const QString playing = m_rig.workingSceneId(light);
        m_rig.lights().simulations()[index]->clearRequests();

        list.scenesModel()->setData(list.scenesModel()->index(other), QStringLiteral("Dusk"), Qt::EditRole);
        EXPECT_EQ(light.currentLightValues()->scene()->name(), QStringLiteral("Dusk"));
        EXPECT_EQ(m_rig.workingSceneId(light), playing);
        EXPECT_FALSE(light.lightValuesHeld());
        ASSERT_TRUE(m_rig.untilActivated(list, light));
        EXPECT_EQ(light.originalLightValues()->scene()->name(), QStringLiteral("Dusk")) << "the strip took the name";
        EXPECT_EQ(m_rig.lightUploads(index).size(), 1);
    }
}

// The strip plays a scene, which is edited and renamed in the list; Don't Activate drops the edit and keeps the name:
// the strip gets its scene back under the name the list shows.
TEST_F(SceneListTest, DontActivateAfterARenameSendsThePlayingSceneUnderItsNewName)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
    SceneListViewController& list = m_rig.showSceneList(light);
    const int other = list.scenesModel()->row(m_rig.workingSceneId(light)).value_or(-1) == 1 ? 0 : 1;
    m_rig.clickRow(list, other);
    list.activateButton()->click();
    ASSERT_TRUE(m_rig.untilActivated(list, light));
    QCoreApplication::processEvents();
    auto* slider = m_rig.editor<SceneSliderParameterViewController>(list);
    ASSERT_NE(slider, nullptr);
    IntegerSlider& speed = *slider->slider();
    speed.setDoubleValueByUser(speed.value() == speed.minimum() ? speed.maximum() : speed.minimum());
    ASSERT_TRUE(light.lightValuesHeld());
    list.scenesModel()->setData(list.scenesModel()->index(other), QStringLiteral("Dusk"), Qt::EditRole);
    m_rig.lights().simulations()[0]->clearRequests();

    m_rig.alerts().answerNextAlert({0, false});
    ASSERT_TRUE(list.confirmSkipActivatingScene());
    EXPECT_EQ(light.currentLightValues()->scene()->name(), QStringLiteral("Dusk"));
    ASSERT_TRUE(m_rig.lights().advanceUntil([this] { return !m_rig.lightUploads(0).isEmpty(); }));
    EXPECT_TRUE(m_rig.lightUploads(0).first().body.contains("\"Dusk\"")) << m_rig.lightUploads(0).first().body.data();
    EXPECT_EQ(m_rig.favoriteScenes(light).scene(m_rig.workingSceneId(light))->name(), QStringLiteral("Dusk"));
}

// Two strips list the same shipped scenes under the same ids: a rename in one strip's list names that strip's
// favourite, and leaves the other's list and favourites as they were.
TEST_F(SceneListTest, ARenameNamesTheSceneOfItsOwnListOnly)
{
    const QList<LightDevice*> strips = m_rig.lights().bringUpLights({"Strano", "Strano"});
    SceneListViewController& renaming = m_rig.showSceneList(*strips[0]);
    SceneListViewController& other = m_rig.showSceneList(*strips[1]);
    const QString identifier = renaming.scenesModel()->scene(0)->id();
    const std::optional<int> otherRow = other.scenesModel()->row(identifier);
    ASSERT_TRUE(otherRow.has_value());
    const QString before = m_rig.favoriteScenes(*strips[1]).scene(identifier)->name();

    renaming.scenesModel()->setData(renaming.scenesModel()->index(0), QStringLiteral("Dusk"), Qt::EditRole);
    EXPECT_EQ(m_rig.favoriteScenes(*strips[0]).scene(identifier)->name(), QStringLiteral("Dusk"));
    EXPECT_EQ(m_rig.favoriteScenes(*strips[1]).scene(identifier)->name(), before);
    EXPECT_EQ(other.scenesModel()->index(*otherRow).data(Qt::EditRole).toString(), before);
}

// Reset puts the shipped scene back where the strip plays it, so the next edit starts from the shipped scene too.
TEST_F(SceneListTest, AResetReachesTheStripAndTheNextEdit)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    SceneListViewController& list = m_rig.showSceneList(light);
    m_rig.clickRow(list, 0);
    QCoreApplication::processEvents();
    const std::unique_ptr<LightScene> shipped = m_rig.favoriteScenes(light).scene(0);
    SceneElementEditor& editor = *list.elementEditor();
    editor.durationSlider()->setDoubleValueByUser(static_cast<int>(shipped->durationMs() / 1000.0) + 7);
    ASSERT_FALSE(light.currentLightValues()->scene()->isEqual(*shipped));

    m_rig.alerts().answerNextAlert({0, false});
    list.commands()->resetSceneAction();
    EXPECT_TRUE(light.currentLightValues()->scene()->isEqual(*shipped)) << "the strip plays the shipped scene";
    EXPECT_TRUE(list.selectedScene()->isEqual(*shipped));

    // The next edit changes the speed of the shipped scene, and nothing else.
    const int slow = editor.transitionSpeedPopup()->findData(5000);
    editor.transitionSpeedPopup()->setCurrentIndex(slow);
    emit editor.transitionSpeedPopup()->activated(slow);
    std::unique_ptr<LightScene> expected = shipped->copy();
    expected->setTransitionSpeed(SceneElement::TransitionSpeed::Slow);
    EXPECT_TRUE(m_rig.favoriteScenes(light).scene(shipped->id())->isEqual(*expected));
    EXPECT_TRUE(light.currentLightValues()->scene()->isEqual(*expected));
}

// A scene the user deletes stays deleted when the window closes without Activate: the strip does not return to it
// (nor does it become a favourite again), it plays the favourite the deletion gave it.
TEST_F(SceneListTest, ADeletedSceneDoesNotComeBackWhenTheWindowClosesWithoutActivate)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
    SceneListViewController& list = m_rig.showSceneList(light);
    m_rig.clickRow(list, 0);
    list.activateButton()->click();
    ASSERT_TRUE(m_rig.untilActivated(list, light));
    const QString deleted = list.selectedScene()->id();
    ASSERT_EQ(light.originalLightValues()->scene()->id(), deleted);

    m_rig.alerts().answerNextAlert({0, false});
    list.commands()->deleteSceneAction();
    ASSERT_FALSE(m_rig.favoriteScenes(light).scene(deleted));
    const QString given = m_rig.favoriteScenes(light).favoriteSceneIdentifiers().first();
    ASSERT_EQ(m_rig.workingSceneId(light), given);

    EXPECT_TRUE(list.confirmSkipActivatingScene());
    EXPECT_FALSE(m_rig.favoriteScenes(light).scene(deleted));
    EXPECT_EQ(m_rig.workingSceneId(light), given);
    EXPECT_FALSE(light.lightValuesHeld());
    EXPECT_TRUE(
        m_rig.lights().advanceUntil([&light, &given] { return light.originalLightValues()->scene()->id() == given; }));
}

// The scene the strip plays when the list opens, chosen in its row beforehand, is the list's selection and its
// mark. Opening the list holds nothing back: the strip is still polled and takes other changes. Its first edit holds
// uploads back like a scene the user picks, so that it waits for Activate.
TEST_F(SceneListTest, TheSceneTheStripPlaysWhenTheListOpensIsSelectedMarkedAndHeldBackFromItsFirstEdit)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
    const std::unique_ptr<LightScene> chosen = m_rig.favoriteScenes(light).scene(1);
    light.sceneControl()->ensureSceneMode(chosen->copy());
    ASSERT_TRUE(m_rig.lights().advanceUntil([&light, &chosen] {
        const LightScene* confirmed = light.originalLightValues()->scene();
        return confirmed != nullptr && confirmed->id() == chosen->id();
    }));
    m_rig.lights().settle(2s);
    m_rig.lights().simulations()[0]->clearRequests();

    SceneListViewController& list = m_rig.showSceneList(light);
    QCoreApplication::processEvents();
    ASSERT_NE(list.selectedScene(), nullptr);
    EXPECT_EQ(list.selectedScene()->id(), chosen->id());
    EXPECT_TRUE(list.scenesModel()->index(1).data(SceneListModel::checkmarkRole).toBool());
    EXPECT_EQ(list.activatedTabViewIndex(), SceneListViewController::ActivatedTab::nothingToActivate);
    EXPECT_FALSE(light.lightValuesHeld()) << "nothing was edited";
    light.setBrightness(light.currentLightValues()->brightness() == 30 ? 40 : 30);
    EXPECT_TRUE(m_rig.lights().advanceUntil([this] { return m_rig.lightUploads(0).size() == 1; }))
        << "a change made elsewhere goes out";
    ASSERT_TRUE(m_rig.untilActivated(list, light));
    m_rig.lights().simulations()[0]->clearRequests();

    auto* slider = m_rig.editor<SceneSliderParameterViewController>(list);
    ASSERT_NE(slider, nullptr);
    IntegerSlider& speed = *slider->slider();
    speed.setDoubleValueByUser(speed.value() == speed.minimum() ? speed.maximum() : speed.minimum());
    m_rig.lights().settleUntilDelivered({&light}, 3s);
    EXPECT_TRUE(light.lightValuesHeld());
    EXPECT_TRUE(m_rig.lightUploads(0).isEmpty()) << "the edit waits for Activate";
    EXPECT_FALSE(list.uploadingScene());
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(list.activatedTabViewIndex(), SceneListViewController::ActivatedTab::unconfirmedChanges);
}

// Another program's clipboard payload may be of any size: opening the menu only asks for the clipboard's types, and
// pasting reads the payload once and refuses it above the cap.
TEST_F(SceneListTest, TheClipboardsPayloadIsReadOnlyWhenPasting)
{
    class CountingMimeData final : public QMimeData {
    public:
        mutable int reads = 0;

    protected:
        QVariant retrieveData(const QString& type, QMetaType preferred) const override
        {
            ++reads;
            return QMimeData::retrieveData(type, preferred);
        }
    };
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    SceneListViewController& list = m_rig.showSceneList(light);
    auto* data = new CountingMimeData;
    data->setData(SceneClipboard::classicSceneType, QByteArray(ScenePasteCheck::maximumPayloadBytes + 1, ' '));
    QGuiApplication::clipboard()->setMimeData(data);

    QAction* paste = nullptr;
    for (QAction* action : list.commands()->scenesActionMenu()->actions()) {
        paste = action->text() == QStringLiteral("Paste Scene") ? action : paste;
    }
    ASSERT_NE(paste, nullptr);
    list.commands()->validateMenuItems();
    list.commands()->validateMenuItems();
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_EQ(data->reads, 0);

    const QStringList stored = m_rig.favoriteScenes(light).favoriteSceneIdentifiers();
    list.commands()->pasteSceneAction();
    EXPECT_EQ(data->reads, 1);
    ASSERT_EQ(m_rig.alerts().alerts().size(), 1);
    EXPECT_EQ(m_rig.alerts().alerts().last().alert.informativeText, QStringLiteral("The copied scene is too large."));
    EXPECT_EQ(m_rig.favoriteScenes(light).favoriteSceneIdentifiers(), stored);

    QGuiApplication::clipboard()->clear();
    list.commands()->validateMenuItems();
    EXPECT_FALSE(paste->isEnabled());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
