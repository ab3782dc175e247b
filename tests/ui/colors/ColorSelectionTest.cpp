/*
 * Edits the colour selection over a simulated light and checks where each edit lands: in the
 * light's current values, on the simulated device and, for a scene, in the stored favourite. With
 * no colour index chosen the edits go to the light itself; a classic scene is edited by step
 * index, a script scene by the parameter description it is given. Scene tests hand the light its
 * scene first, then show the selection, and only then choose the step or parameter. Values reach
 * the simulated device through a later upload, so the tests wait for them there but read the light
 * directly.
 */
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/accessoryinfo/PowerInfo.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/SceneElement.h"
#include "scenes/favorites/FavoriteScenesStore.h"
#include "scenes/parameters/SceneParameterValues.h"
#include "tests/support/LightRecords.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/ui/colors/ColorSelectionFixture.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/sliders/BrightnessSlider.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

QStringList texts(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* text : list) {
        result.append(QString::fromLatin1(text));
    }
    return result;
}

// The parameter's description as a script gives it.
SceneParameterConfig parameter(const char* type, const char* name, const QVariant& fallback)
{
    const std::optional<SceneParameterConfig> config =
        SceneParameterConfig::fromConfig({{QStringLiteral("type"), QString::fromLatin1(type)},
                                          {QStringLiteral("name"), QString::fromLatin1(name)},
                                          {QStringLiteral("title"), QString::fromLatin1(name)},
                                          {QStringLiteral("default"), fallback}});
    // Throws because a function that returns a value cannot use the ASSERT macros. The constants
    // below are built before main, so a description that does not read ends the whole program, not
    // one test.
    if (!config) {
        throw std::runtime_error("the parameter does not read");
    }
    return *config;
}

const SceneParameterConfig skyParameter = parameter("color", "sky", QStringLiteral("#000010"));
const SceneParameterConfig paletteParameter = parameter("color_list", "palette", texts({"#0000FF", "#FFFF00"}));

class ColorSelectionTest : public ColorSelectionFixture {
protected:
    // The scene a script light plays, with the light, its favourites and the selection that edits the parameter.
    struct ShownScene {
        // Finds the favourite in the store again after the scene object itself has moved into the
        // light.
        QString id;
        LightDevice& light;
        FavoriteScenesStore& store;
        // Owned by the fixture's m_view, so another showSelection call would leave this reference
        // dangling.
        ColorSelectionViewController& view;
    };

    // A script light playing one of the script scenes it was given, shown in the selection of the parameter; none
    // when the light was given no script scene.
    std::optional<ShownScene> showScriptScene(const SceneParameterConfig& config)
    {
        LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
        FavoriteScenesStore& store = m_rig.favoriteScenes(light);
        std::unique_ptr<LightScene> given = store.scene(0);
        // The null check must come first, since the scene kind is asked through the pointer. An
        // empty result lets the calling test fail with its own ASSERT.
        if (given == nullptr || !given->isJavascriptScene()) {
            return std::nullopt;
        }
        // The id is copied before the move, after which the scene must not be reached through this
        // pointer.
        const QString id = given->id();
        light.setScene(std::move(given));
        ColorSelectionViewController& view = showSelection(&light);
        view.setSceneParameterConfig(config);
        return ShownScene{id, light, store, view};
    }
};

TEST_F(ColorSelectionTest, APickedColourGoesToTheLightWhichKeepsItsBrightness)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    // Set to differ from the picked colour's value below, 40 of 255 or about 16 percent, so the
    // check shows that the colour's own value is not taken over.
    light.setBrightness(70);
    ColorSelectionViewController& view = showSelection(&light);
    ASSERT_EQ(view.colorIndex(), ColorSelectionViewController::notFound);

    // Calls the picker's change handler directly, without mouse input. QColor counts saturation
    // from 0 to 255 while the light counts in percent, so 255 is expected as 100.
    view.colorPickerDidChange(view.colorPicker(), QColor::fromHsv(120, 255, 40));
    EXPECT_EQ(light.currentLightValues()->hue(), 120);
    EXPECT_EQ(light.currentLightValues()->saturation(), 100);
    EXPECT_EQ(light.currentLightValues()->brightness(), 70);
    // The light's values change at once, but the device gets them only with an upload, hence the
    // wait.
    EXPECT_TRUE(m_rig.lights().untilTheLightHas(0, "hue", 120));
    EXPECT_TRUE(m_rig.lights().untilTheLightHas(0, "brightness", 70));

    // A colour set elsewhere shows in the picker and tints the slider.
    light.setHueSaturationBasedColor(QColor::fromHsv(240, 255, 255), false);
    EXPECT_EQ(view.colorPicker()->color().hsvHue(), 240);
    EXPECT_EQ(view.brightnessColor().hsvHue(), 240);
    EXPECT_EQ(view.brightnessSlider()->baseColor().hsvHue(), 240);
}

TEST_F(ColorSelectionTest, TheBrightnessControlsStepTheLightWithinItsRange)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    ColorSelectionViewController& view = showSelection(&light);
    struct Case {
        double from;
        bool up;
        double to;
    };
    // A click moves the brightness by 10 points and stops at the top: 95 + 10 would be 105 and
    // ends at 100, and 100 stays where it is.
    for (const Case& c : {Case{50, false, 40}, Case{50, true, 60}, Case{95, true, 100}, Case{100, true, 100}}) {
        light.setBrightness(c.from);
        (c.up ? view.increaseBrightnessButton() : view.decreaseBrightnessButton())->click();
        EXPECT_EQ(light.currentLightValues()->brightness(), c.to) << c.from << (c.up ? " up" : " down");
    }
    EXPECT_TRUE(m_rig.lights().untilTheLightHas(0, "brightness", 100));

    // The slider, moved by the user, sets the brightness it shows.
    view.brightnessSlider()->setDoubleValueByUser(view.brightnessSlider()->doubleValue() / 2);
    // The last case left the light at 100, so the slider stood at 1.0; half of that is 0.5, or 50
    // percent.
    EXPECT_EQ(light.currentLightValues()->brightness(), 50);

    // While the light plays a scene neither its colour nor its brightness is edited here: once it has taken it.
    light.setScene(m_rig.favoriteScenes(light).scene(0));
    // The controls are checked only after the light's original values hold the scene, so the test
    // stops here if that never happens.
    ASSERT_TRUE(m_rig.lights().advanceUntil([&light] { return light.originalLightValues()->scene() != nullptr; }));
    EXPECT_FALSE(view.hueSaturationBasedColor().has_value());
    for (QWidget* control :
         QList<QWidget*>{view.brightnessSlider(), view.decreaseBrightnessButton(), view.increaseBrightnessButton()}) {
        EXPECT_FALSE(control->isEnabled());
    }
}

TEST_F(ColorSelectionTest, TheSliderIsHeldToTheLightsRangeAsTheStepButtonsAre)
{
    // A light whose power supply limits its brightness to 60; the user's minimum is the registered 3.
    LightDevice& light = *m_rig.lights().bringUpLights({"Vantor Tavo"}).first();
    SimulatedLight& simulated = *m_rig.lights().simulations().first();
    // The existing document is read, changed and written back, so the simulated light keeps its
    // other accessory information.
    Json info = simulated.state(LightDocument::AccessoryInfo);
    info["power-info"] = {{"operationMode", 3}, {"maximumBrightness", 60}, {"maximumLumen", 600}};
    simulated.setState(LightDocument::AccessoryInfo, info);
    // The program's own copy gets the same power limit directly, before the selection is shown, so
    // both sides agree on 60.
    workingAccessoryInfo(light).setPowerInfo(PowerInfo::fromJson(info["power-info"]).take());
    ColorSelectionViewController& view = showSelection(&light);
    BrightnessSlider* slider = view.brightnessSlider();

    // Brightness is in percent and the slider runs from 0 to 1. Dragging to 0.9 asks for 90 and is
    // held to 60; a step up from 55 asks for 65 and also gives 60; a step down from 8 would give
    // -2 and stops at 3. The second case starts at the limit, so the brightness does not change
    // and the slider still has to come back from 1.0 to 0.6.
    const struct {
        const char* what;
        double from;
        std::function<void()> move;
        double held;
    } cases[] = {
        {"dragged past the limit", 40, [slider] { slider->setDoubleValueByUser(0.9); }, 60},
        {"dragged past the limit it is at", 60, [slider] { slider->setDoubleValueByUser(1.0); }, 60},
        {"stepped up past the limit", 55, [&view] { view.increaseBrightnessButton()->click(); }, 60},
        {"dragged below the minimum", 40, [slider] { slider->setDoubleValueByUser(0.0); }, 3},
        {"stepped down below the minimum", 8, [&view] { view.decreaseBrightnessButton()->click(); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        light.setBrightness(c.from);
        c.move();
        EXPECT_EQ(light.currentLightValues()->brightness(), c.held);
        // The slider shows what the light took, not where it was dragged.
        EXPECT_NEAR(slider->doubleValue(), c.held / 100, 1e-9);
    }
    // The last case ended at 3, so the light is moved off its minimum before the drag whose
    // result, 60 and not 90, must reach the device.
    light.setBrightness(50);
    slider->setDoubleValueByUser(0.9);
    EXPECT_TRUE(m_rig.lights().untilTheLightHas(0, "brightness", 60));
}

TEST_F(ColorSelectionTest, AStepOfTheClassicSceneIsEditedInTheLightAndItsFavourite)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    FavoriteScenesStore& store = m_rig.favoriteScenes(light);
    std::unique_ptr<LightScene> favourite = store.scene(0);
    // Step 1 is edited and step 0 serves as the control, so the scene needs at least two steps.
    ASSERT_GE(favourite->count(), 2);
    // The id and the values to compare are read now, because the scene moves into the light below.
    const QString id = favourite->id();
    const double firstHue = favourite->scene().at(0)->hue();
    const double secondBrightness = favourite->scene().at(1)->brightness();
    light.setScene(std::move(favourite));
    ColorSelectionViewController& view = showSelection(&light);
    view.setColorIndex(1);
    EXPECT_TRUE(view.canChangeBrightness());

    // The colour has full value, yet the step must keep its own brightness: only hue and
    // saturation are taken from it.
    view.setHueSaturationBasedColor(QColor::fromHsv(300, 255, 255), false);
    const LightScene* played = light.currentLightValues()->scene();
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->scene().at(1)->hue(), 300);
    EXPECT_EQ(played->scene().at(1)->brightness(), secondBrightness);
    EXPECT_EQ(played->scene().at(0)->hue(), firstHue);
    // Looked up by id again, which shows that the edit reached the store as well as the scene
    // being played.
    EXPECT_EQ(store.scene(id)->scene().at(1)->hue(), 300);
    EXPECT_EQ(view.colorPicker()->color().hsvHue(), 300);

    view.decreaseBrightnessButton()->click();
    // The click takes 10 points off this step alone, so the check needs a stored brightness at
    // least 10 above the minimum.
    EXPECT_EQ(light.currentLightValues()->scene()->scene().at(1)->brightness(), secondBrightness - 10);
    EXPECT_EQ(store.scene(id)->scene().at(1)->brightness(), secondBrightness - 10);

    // A step the scene does not have is left alone.
    view.setColorIndex(99);
    view.setHueSaturationBasedColor(QColor::fromHsv(10, 255, 255), true);
    view.increaseBrightness();
    EXPECT_FALSE(view.hueSaturationBasedColor().has_value());
    EXPECT_EQ(view.brightness(), 0);
    // The first step keeps its hue, so an index out of range is not turned into a valid one.
    EXPECT_EQ(store.scene(id)->scene().at(0)->hue(), firstHue);
}

TEST_F(ColorSelectionTest, AColourParameterOfTheScriptSceneIsEditedInTheLightAndItsFavourite)
{
    const std::optional<ShownScene> shown = showScriptScene(skyParameter);
    ASSERT_TRUE(shown.has_value());
    const auto& [id, light, store, view] = *shown;
    // Before an edit the parameter's default shows.
    EXPECT_EQ(view.hueSaturationBasedColor(), QColor(0x00, 0x00, 0x10));

    view.setHueSaturationBasedColor(QColor(255, 0, 0), true);
    // A scene without the parameter yields an empty string, so the comparisons below fail instead
    // of reading an empty optional.
    const auto sky = [&skyParameter = skyParameter](const LightScene& scene) {
        return SceneParameterValues::parameterValue<QString>(scene, skyParameter).value_or(QString());
    };
    EXPECT_EQ(sky(*light.currentLightValues()->scene()), QStringLiteral("#FF0000"));
    EXPECT_EQ(sky(*store.scene(id)), QStringLiteral("#FF0000"));
    EXPECT_EQ(view.colorPicker()->color(), QColor(255, 0, 0));

    view.decreaseBrightnessButton()->click();
    // Pure red has value 255, or 100 percent, and one step down gives 90. The colour is stored as
    // hex with 8 bits a channel, and 0.9 x 255 = 229.5 has no exact form there, hence the
    // tolerances here and for the stored value.
    EXPECT_NEAR(view.brightness(), 90, 0.5);
    const QColor stored(sky(*store.scene(id)));
    EXPECT_EQ(stored.hsvHue(), 0);
    EXPECT_NEAR(stored.valueF(), 0.9, 0.005);
}

TEST_F(ColorSelectionTest, AnEntryOfAColourListParameterIsEditedByItsIndex)
{
    const std::optional<ShownScene> shown = showScriptScene(paletteParameter);
    ASSERT_TRUE(shown.has_value());
    const auto& [id, light, store, view] = *shown;
    // Clang cannot capture a structured binding yet: the lambda reads the shown scene itself.
    const auto palette = [&shown] {
        // Reads the store on each call, so every case sees the list as the edits so far have left
        // it.
        return SceneParameterValues::parameterValue<QStringList>(*shown->store.scene(shown->id), paletteParameter)
            .value_or(QStringList());
    };
    // The cases share one scene and build on each other: the default blue and yellow become blue
    // and green, then magenta and green, and index 2 leaves that pair as it is.
    struct Case {
        qsizetype index;
        QColor colour;
        QStringList stored;
    };
    // An index beyond the list changes nothing.
    for (const Case& c : {Case{1, QColor(0, 255, 0), texts({"#0000FF", "#00FF00"})},
                          Case{0, QColor(255, 0, 255), texts({"#FF00FF", "#00FF00"})},
                          Case{2, QColor(255, 255, 255), texts({"#FF00FF", "#00FF00"})}}) {
        view.setColorIndex(c.index);
        view.setHueSaturationBasedColor(c.colour, true);
        EXPECT_EQ(palette(), c.stored) << "entry " << c.index;
    }
    // After all edits the scene in the light and the favourite in the store must hold the same
    // list.
    EXPECT_EQ(SceneParameterValues::parameterValue<QStringList>(*light.currentLightValues()->scene(), paletteParameter),
              palette());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
