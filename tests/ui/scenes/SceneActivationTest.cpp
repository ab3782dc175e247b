#include "ui/scenes/SceneActivation.h"
#include "devices/light/LightDevice.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "foundation/lightvalues/SceneParameters.h"
#include "tests/support/LightRecords.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/RigFixture.h"
#include "tests/support/interfacerig/SceneListRig.h"
#include "ui/scenes/SceneListModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using State = SceneActivation::State;
using Event = SceneActivation::Event;
using Page = SceneActivation::Page;

TEST(SceneActivationMoves, EveryEventInEveryStateLeadsWhereTheProtocolSays)
{
    struct Move {
        State from;
        Event event;
        State to;
    };
    const Move moves[] = {
        {State::free, Event::sceneMatches, State::free},
        {State::free, Event::sceneEdited, State::held},
        {State::free, Event::released, State::free},
        {State::free, Event::uploadBegan, State::uploading},
        {State::free, Event::uploadEnded, State::free},
        {State::free, Event::lightGone, State::free},
        {State::held, Event::sceneMatches, State::free},
        {State::held, Event::sceneEdited, State::held},
        {State::held, Event::released, State::free},
        // The light sends its values: a hold would have nothing left to hold back.
        {State::held, Event::uploadBegan, State::uploading},
        {State::held, Event::uploadEnded, State::held},
        {State::held, Event::lightGone, State::free},
        // An edit made while the light uploads waits for the answer, and is looked at again then.
        {State::uploading, Event::sceneMatches, State::uploading},
        {State::uploading, Event::sceneEdited, State::uploading},
        {State::uploading, Event::released, State::uploading},
        {State::uploading, Event::uploadBegan, State::uploading},
        {State::uploading, Event::uploadEnded, State::free},
        {State::uploading, Event::lightGone, State::free},
    };
    for (const Move& move : moves) {
        EXPECT_EQ(SceneActivation::next(move.from, move.event), move.to)
            << static_cast<int>(move.from) << " " << static_cast<int>(move.event);
    }
}

// The activation of a script strip and of a classic strip over simulated strips on loopback; the rig's manager ticks
// only as the clock moves, which these tests do not, so the working and confirmed values stay as a test sets them.
class SceneActivationTest : public RigFixture<SceneListRig> {
protected:
    struct Strip {
        LightDevice* light = nullptr;
        std::unique_ptr<SceneListModel> model;
        std::unique_ptr<SceneActivation> activation;
    };

    // A strip of the product with its favourites listed and an activation over them.
    Strip bringUp(const char* product)
    {
        Strip strip;
        strip.light = m_rig.lights().bringUpLights({product}).first();
        strip.model = std::make_unique<SceneListModel>(m_rig.editorServices().artwork);
        strip.activation = std::make_unique<SceneActivation>(*strip.model, m_rig.alerts());
        FavoriteScenesStore& store = m_rig.favoriteScenes(*strip.light);
        std::vector<std::unique_ptr<LightScene>> scenes;
        for (int index = 0; index < store.scenesCount(); ++index) {
            scenes.push_back(store.scene(index));
        }
        strip.model->setScenes(std::move(scenes));
        strip.activation->setLight(strip.light, &store);
        return strip;
    }

    // A script strip that confirmed its first favourite, with its second picked and held back for Activate.
    struct PickedStrip {
        Strip strip;
        std::unique_ptr<LightScene> confirmed;
        std::unique_ptr<LightScene> picked;
    };
    PickedStrip pickedAndHeld()
    {
        PickedStrip picked{bringUp("Strano Quen"), nullptr, nullptr};
        LightDevice& light = *picked.strip.light;
        picked.confirmed = favorite(light, 0);
        picked.picked = favorite(light, 1);
        setScenes(light, picked.picked.get(), picked.confirmed.get());
        picked.strip.activation->workingSceneDidChange();
        EXPECT_TRUE(light.lightValuesHeld());
        return picked;
    }

    static std::unique_ptr<LightValues> playing(const LightScene* scene)
    {
        return scene != nullptr ? std::make_unique<LightValues>(scene->copy(), 0.0)
                                : std::make_unique<LightValues>(false, 0.0);
    }
    static void setScenes(LightDevice& light, const LightScene* working, const LightScene* confirmed)
    {
        light.setOriginalLightValues(playing(confirmed), wholeRecordKey());
        light.setCurrentLightValues(playing(working), wholeRecordKey());
    }

    static std::unique_ptr<LightScene> favorite(LightDevice& light, int index)
    {
        std::unique_ptr<LightScene> scene = SceneListRig::favoriteScenes(light).scene(index);
        EXPECT_NE(scene, nullptr) << index;
        return scene;
    }
    // The scene with one parameter more: what the light shows changes.
    static std::unique_ptr<LightScene> edited(const LightScene& scene)
    {
        std::unique_ptr<LightScene> copy = scene.copy();
        SceneParameters parameters = copySceneParameters(copy->sceneParameters().value());
        parameters.insert_or_assign(QStringLiteral("edited"), SceneValue(QVariant(1)));
        copy->setSceneParameters(std::move(parameters));
        return copy;
    }
    static std::unique_ptr<LightScene> renamed(const LightScene& scene)
    {
        std::unique_ptr<LightScene> copy = scene.copy();
        copy->setName(QStringLiteral("Renamed"));
        return copy;
    }
};

TEST_F(SceneActivationTest, TheWorkingAndConfirmedScenesDecideTheActivatePageAndTheHold)
{
    Strip script = bringUp("Strano Quen");
    Strip classic = bringUp("Strano");
    const std::unique_ptr<LightScene> a = favorite(*script.light, 0);
    const std::unique_ptr<LightScene> b = favorite(*script.light, 1);
    const std::unique_ptr<LightScene> aEdited = edited(*a);
    const std::unique_ptr<LightScene> aRenamed = renamed(*a);
    const std::unique_ptr<LightScene> classicA = favorite(*classic.light, 0);
    const std::unique_ptr<LightScene> classicB = favorite(*classic.light, 1);

    struct Case {
        const char* what;
        Strip* strip;
        const LightScene* working;
        const LightScene* confirmed;
        bool uploading;
        Page page;
        bool held;
    };
    const Case cases[] = {
        {"no scene on either side", &script, nullptr, nullptr, false, Page::nothingToActivate, false},
        {"the confirmed scene", &script, a.get(), a.get(), false, Page::nothingToActivate, false},
        {"renamed only: goes out at once", &script, aRenamed.get(), a.get(), false, Page::unconfirmedChanges, false},
        {"the confirmed scene edited", &script, aEdited.get(), a.get(), false, Page::unconfirmedChanges, true},
        {"another scene picked", &script, b.get(), a.get(), false, Page::unconfirmedChanges, true},
        {"a scene where the light confirmed a colour", &script, a.get(), nullptr, false, Page::unconfirmedChanges,
         true},
        {"a colour chosen instead", &script, nullptr, a.get(), false, Page::unconfirmedChanges, false},
        {"another scene while one uploads", &script, b.get(), a.get(), true, Page::uploading, false},
        {"the confirmed scene while one uploads", &script, a.get(), a.get(), true, Page::uploading, false},
        {"a classic strip's other scene", &classic, classicB.get(), classicA.get(), false, Page::unconfirmedChanges,
         false},
        {"a classic strip's confirmed scene", &classic, classicA.get(), classicA.get(), false, Page::nothingToActivate,
         false},
    };
    for (const Case& c : cases) {
        LightDevice& light = *c.strip->light;
        SceneActivation& activation = *c.strip->activation;
        activation.setLight(nullptr, nullptr);
        activation.setLight(&light, &m_rig.favoriteScenes(light));
        setScenes(light, c.working, c.confirmed);
        if (c.uploading) {
            activation.willUploadScene(&light);
        }
        activation.workingSceneDidChange();
        EXPECT_EQ(activation.page(), c.page) << c.what;
        EXPECT_EQ(light.lightValuesHeld(), c.held) << c.what;
        EXPECT_EQ(activation.state(), c.uploading ? State::uploading : c.held ? State::held : State::free) << c.what;
    }
}

TEST_F(SceneActivationTest, ActivateLetsOneUploadThroughAndAnEditDuringItIsHeldOnceTheLightHasAnswered)
{
    PickedStrip picked = pickedAndHeld();
    Strip& strip = picked.strip;
    LightDevice& light = *strip.light;
    SceneActivation& activation = *strip.activation;
    QSignalSpy uploading(&activation, &SceneActivation::uploadingChanged);
    const LightScene* b = picked.picked.get();

    activation.activate();
    EXPECT_FALSE(light.lightValuesHeld());
    EXPECT_EQ(activation.page(), Page::unconfirmedChanges) << "nothing is sent before the light's next tick";
    activation.willUploadScene(nullptr);
    EXPECT_TRUE(uploading.isEmpty()) << "another light's upload";

    activation.willUploadScene(&light);
    ASSERT_EQ(uploading.size(), 1);
    EXPECT_TRUE(uploading.last().at(0).toBool());
    EXPECT_EQ(activation.page(), Page::uploading);
    light.setScene(edited(*b));
    activation.workingSceneDidChange();
    EXPECT_FALSE(light.lightValuesHeld()) << "nothing is held while the light uploads";

    // The light confirmed what was sent; the edit made meanwhile is held back now.
    light.setOriginalLightValues(playing(b), wholeRecordKey());
    activation.didUploadScene(&light);
    ASSERT_EQ(uploading.size(), 2);
    EXPECT_FALSE(uploading.last().at(0).toBool());
    EXPECT_TRUE(light.lightValuesHeld());
    EXPECT_EQ(activation.page(), Page::unconfirmedChanges);

    // Letting go of the light, by any path, ends the hold and the upload shown.
    activation.willUploadScene(&light);
    activation.setLight(nullptr, nullptr);
    EXPECT_EQ(activation.state(), State::free);
    EXPECT_FALSE(uploading.last().at(0).toBool());
    activation.setLight(&light, &m_rig.favoriteScenes(light));
    activation.workingSceneDidChange();
    ASSERT_TRUE(light.lightValuesHeld());
    strip.activation.reset();
    EXPECT_FALSE(light.lightValuesHeld());
}

// The light's answer to an earlier upload can come between Activate and the upload of the scene it let through; the
// working scene is looked at again then, and was held back once more, so Activate was lost. The scene let through
// goes out; an edit made after Activate is held again, as is one made once the light has taken the scene.
TEST_F(SceneActivationTest, AnAnswerBetweenActivateAndTheUploadDoesNotHoldTheActivatedSceneBack)
{
    const PickedStrip picked = pickedAndHeld();
    LightDevice& light = *picked.strip.light;
    SceneActivation& activation = *picked.strip.activation;
    const LightScene* a = picked.confirmed.get();
    const LightScene* b = picked.picked.get();

    activation.activate();
    light.setOriginalLightValues(playing(a), wholeRecordKey());
    activation.workingSceneDidChange();
    EXPECT_FALSE(light.lightValuesHeld()) << "an earlier upload's answer";
    EXPECT_EQ(activation.page(), Page::unconfirmedChanges);

    light.setScene(edited(*b));
    activation.workingSceneDidChange();
    EXPECT_TRUE(light.lightValuesHeld()) << "an edit made after Activate";
    light.setScene(b->copy());
    activation.workingSceneDidChange();
    EXPECT_FALSE(light.lightValuesHeld()) << "back to the scene Activate let through";

    activation.willUploadScene(&light);
    light.setOriginalLightValues(playing(b), wholeRecordKey());
    activation.didUploadScene(&light);
    EXPECT_EQ(activation.page(), Page::nothingToActivate);
    light.setScene(a->copy());
    activation.workingSceneDidChange();
    EXPECT_TRUE(light.lightValuesHeld()) << "the light took the scene: the next pick waits for Activate again";

    // A colour chosen instead of the scenes: nothing to compare, nothing held.
    activation.activate();
    setScenes(light, nullptr, b);
    activation.workingSceneDidChange();
    EXPECT_FALSE(light.lightValuesHeld());
}

TEST_F(SceneActivationTest, SkippingAnUnactivatedEditAsksOnlyForTheConfirmedSceneAndRestoresIt)
{
    Strip strip = bringUp("Strano Quen");
    LightDevice& light = *strip.light;
    SceneActivation& activation = *strip.activation;
    const std::unique_ptr<LightScene> a = favorite(light, 0);
    const std::unique_ptr<LightScene> b = favorite(light, 1);
    const std::unique_ptr<LightScene> aEdited = edited(*a);

    struct Case {
        const char* what;
        const LightScene* working;
        // The answer to the question, when one is asked: 0 Don't Activate, 1 Cancel.
        std::optional<int> answer;
        bool closes;
        const LightScene* workingAfter;
        // The confirmed scene as the favourites keep it: an edit kept is kept there too.
        const LightScene* storedAfter;
    };
    const Case cases[] = {
        {"nothing to skip", a.get(), std::nullopt, true, a.get(), a.get()},
        {"the confirmed scene edited, Cancel", aEdited.get(), 1, false, aEdited.get(), aEdited.get()},
        {"the confirmed scene edited, Don't Activate", aEdited.get(), 0, true, a.get(), a.get()},
        {"another scene picked: dropped without asking", b.get(), std::nullopt, true, a.get(), a.get()},
    };
    for (const Case& c : cases) {
        setScenes(light, c.working, a.get());
        activation.workingSceneDidChange();
        const qsizetype asked = m_rig.alerts().alerts().size();
        if (c.answer) {
            m_rig.alerts().answerNextAlert({*c.answer, false});
        }
        EXPECT_EQ(activation.confirmSkipActivatingScene(nullptr), c.closes) << c.what;
        ASSERT_EQ(m_rig.alerts().alerts().size(), asked + (c.answer ? 1 : 0)) << c.what;
        if (c.answer) {
            const AlertPresenter::Alert& alert = m_rig.alerts().alerts().last().alert;
            EXPECT_EQ(alert.messageText, QStringLiteral("Skip Activating Scene?"));
            EXPECT_EQ(alert.informativeText,
                      QStringLiteral("Do you want to skip activating the scene \"%1\" and all its changes?")
                          .arg(c.working->name()));
            EXPECT_EQ(alert.buttonTitles, QStringList({QStringLiteral("Don't Activate"), QStringLiteral("Cancel")}));
        }
        EXPECT_TRUE(light.currentLightValues()->scene()->isEqual(*c.workingAfter)) << c.what;
        EXPECT_EQ(light.lightValuesHeld(), !c.closes) << c.what;
        EXPECT_TRUE(m_rig.favoriteScenes(light).scene(a->id())->isEqual(*c.storedAfter, true)) << c.what;
    }

    // A confirmed scene the user deleted is not played again: the picked one stays.
    setScenes(light, b.get(), a.get());
    activation.workingSceneDidChange();
    ASSERT_TRUE(m_rig.favoriteScenes(light).removeScene(0, &light));
    EXPECT_TRUE(activation.confirmSkipActivatingScene(nullptr));
    EXPECT_EQ(light.currentLightValues()->scene()->id(), b->id());
    EXPECT_FALSE(light.lightValuesHeld());
}

// The strip confirmed its scene under the name it had then. Renamed while an edit of it waits, and the edit skipped,
// the scene the strip returns to carries the favourites' name: the next upload sends that name, not the old one.
TEST_F(SceneActivationTest, SkippingAnEditOfARenamedSceneRestoresItUnderItsNewName)
{
    Strip strip = bringUp("Strano Quen");
    LightDevice& light = *strip.light;
    const std::unique_ptr<LightScene> a = favorite(light, 0);
    setScenes(light, edited(*a).get(), a.get());
    strip.activation->workingSceneDidChange();
    ASSERT_TRUE(light.lightValuesHeld());

    strip.activation->renameScene(a->id(), QStringLiteral("Evening"));
    m_rig.alerts().answerNextAlert({0, false});
    ASSERT_TRUE(strip.activation->confirmSkipActivatingScene(nullptr));
    strip.activation->workingSceneDidChange();

    const LightScene* restored = light.currentLightValues()->scene();
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->isEqual(*a, true)) << "the edit is dropped";
    EXPECT_EQ(restored->name(), QStringLiteral("Evening"));
    EXPECT_EQ(m_rig.favoriteScenes(light).scene(a->id())->name(), QStringLiteral("Evening"));
    EXPECT_FALSE(light.lightValuesHeld()) << "a name alone goes out at once";
}

TEST_F(SceneActivationTest, AnEditFromElsewhereReachesTheRowAndTheFavoritesAndARenameTheLightsCopy)
{
    Strip strip = bringUp("Strano Quen");
    LightDevice& light = *strip.light;
    const std::unique_ptr<LightScene> a = favorite(light, 0);
    setScenes(light, a.get(), a.get());
    const int row = strip.model->row(a->id()).value();

    // The light's copy carries an older name: the list and the favourites keep theirs.
    std::unique_ptr<LightScene> change = renamed(*edited(*a));
    light.setScene(change->copy());
    strip.activation->workingSceneDidChange();
    EXPECT_TRUE(strip.model->scene(row)->isEqual(*change, true));
    EXPECT_EQ(strip.model->scene(row)->name(), a->name());
    const std::unique_ptr<LightScene> stored = m_rig.favoriteScenes(light).scene(a->id());
    EXPECT_TRUE(stored->isEqual(*strip.model->scene(row)));

    strip.activation->renameScene(a->id(), QStringLiteral("Evening"));
    EXPECT_EQ(m_rig.favoriteScenes(light).scene(a->id())->name(), QStringLiteral("Evening"));
    EXPECT_EQ(light.currentLightValues()->scene()->name(), QStringLiteral("Evening"));
    EXPECT_TRUE(light.currentLightValues()->scene()->isEqual(*change, true)) << "only the name changes";

    // A rename of another scene leaves the light's copy alone.
    const std::unique_ptr<LightScene> b = favorite(light, 1);
    strip.activation->renameScene(b->id(), QStringLiteral("Morning"));
    EXPECT_EQ(light.currentLightValues()->scene()->name(), QStringLiteral("Evening"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
