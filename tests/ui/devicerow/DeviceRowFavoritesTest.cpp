/*
 * Drives DeviceRowFavorites, which fills a row's colour strip and scene strip with buttons for a
 * light's favourites and carries out clicks, edits and deletions. The path is show(), which sets
 * the light and builds both strips, then a change of the light's stores, which are made by
 * factories set in SetUp() and announce changes through the rig's notification center, and then a
 * look at the buttons now in the strips. What a click announces is gathered in m_posted, and
 * confirmations go to a scripted presenter. The lights are offline except in the last test, which
 * follows a click up to the request a simulated light receives.
 */
#include "ui/devicerow/DeviceRowFavorites.h"
#include "tests/support/LightRecords.h"

#include "devices/products/ProductTable.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "scenes/favorites/FavoriteColorsStore.h"
#include "scenes/favorites/FavoriteScenesStore.h"
#include "scenes/favorites/FavoritesStorage.h"
#include "scenes/scripts/SceneScriptCatalog.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "ui/favorites/FavoriteButton.h"
#include "ui/kit/InterfaceNotifications.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
namespace LUMIDOCK_UNITY_ID {

// No scripts: the strips here play classic scenes.
class NoSceneScripts final : public SceneScriptCatalog {
public:
    QList<SceneInfo> availableScenes() const override { return {}; }
    QStringList sceneIdentifiers() const override { return {}; }
};

// Makes a scene with a single default step; the tests tell scenes apart by id and name, so the
// step's content does not matter.
std::unique_ptr<LightScene> classicScene(const QString& id, const QString& name)
{
    SceneElement::List steps;
    steps.push_back(std::make_unique<SceneElement>());
    return std::make_unique<LightScene>(id, name, std::move(steps));
}

// Gives one entry per button, an empty string where the button has no scene, so that positions in
// the list match those in the strip.
QStringList sceneIds(const QList<FavoriteButton*>& buttons)
{
    QStringList ids;
    for (const FavoriteButton* button : buttons) {
        ids.append(button->appearance().lightScene() ? button->appearance().lightScene()->id() : QString());
    }
    return ids;
}

// The selected flags in strip order, so that one comparison checks both which buttons are selected
// and how many there are.
QList<bool> selection(const QList<FavoriteButton*>& buttons)
{
    QList<bool> selected;
    for (const FavoriteButton* button : buttons) {
        selected.append(button->isSelected());
    }
    return selected;
}

// A row's two favourite strips over real strip lights and the scenes layer's stores on the test's user defaults.
class DeviceRowFavoritesTest : public LightTestFixture {
protected:
    // m_favorites already exists by now but has no light yet; the factories have to be in place
    // before the first show(), when the stores are needed.
    void SetUp() override
    {
        LightTestFixture::SetUp();
        m_rig.services().defaults.registerTable();
        // Stores are made for a serial number, so lights with different numbers keep separate
        // favourites even in the same user defaults.
        m_rig.services().scenes.favoriteColors().setFactory([this](const QString& serialNumber) {
            return std::make_unique<FavoriteColorsStore>(serialNumber, m_rig.services().defaults.store(),
                                                         m_rig.services().notificationCenter);
        });
        m_rig.services().scenes.favoriteScenes().setFactory(
            [this](const QString& serialNumber, bool useJavascriptScenes) {
                return std::make_unique<FavoriteScenesStore>(serialNumber, useJavascriptScenes,
                                                             m_rig.services().defaults.store(),
                                                             m_rig.services().notificationCenter, m_scripts);
            });
        // Both kinds of announcement land in one list, so a count of one also proves that the
        // other kind was not posted.
        m_rig.services().notificationCenter.addObserver(InterfaceNotifications::favoriteColorDidChange, nullptr,
                                                        nullptr, [this](const NotificationCenter::Notification& n) {
                                                            m_posted.append({n.name, n.object});
                                                        });
        m_rig.services().notificationCenter.addObserver(InterfaceNotifications::favoriteSceneDidChange, nullptr,
                                                        nullptr, [this](const NotificationCenter::Notification& n) {
                                                            m_posted.append({n.name, n.object});
                                                        });
    }

    void TearDown() override
    {
        // Members are destroyed in reverse order, m_lights before m_favorites, so without this the
        // favourites would still point at a light that is gone. The lights in turn go before the
        // rig is taken down.
        m_favorites.setLight(nullptr);
        m_lights.clear();
        LightTestFixture::TearDown();
    }

    // A light of the product, not connected, with its serial number and firmware build known and showing green.
    LightDevice& offlineLight(DeviceType type, const QString& serialNumber)
    {
        // Made through the product table, so the light is of the class the program would use for
        // that product.
        std::unique_ptr<LightDevice> light =
            ProductTable::row(type).make(m_rig.management(), NetService(serialNumber, QStringLiteral("_vlb._tcp.")));
        // Build 230 lies above 229, the build from which a Code57 strip has scenes, so strips made
        // here show both kinds of favourites.
        light->setCurrentAccessoryInfo(
            AccessoryInfo::decode(JsonCoding::dump({{"serialNumber", JsonCoding::toStdString(serialNumber)},
                                                    {"firmwareBuildNumber", 230}}),
                                  {})
                .take(),
            wholeRecordKey());
        light->setCurrentLightValues(LightValues::fromColor(QColor(0, 255, 0), 0.0), wholeRecordKey());
        m_lights.push_back(std::move(light));
        // The vector holds pointers, so this reference stays good when a later light makes the
        // vector grow.
        return *m_lights.back();
    }

    // Makes a new light on each call, with the same serial number; a test that needs the light
    // again keeps the reference.
    LightDevice& strip() { return offlineLight(DeviceType::Code57, QStringLiteral("STRIP")); }

    // What the row does when it is given a light.
    void show(LightDevice* light)
    {
        // Set first, because the updates below may ask the scenes callback, which reads m_light.
        m_light = light;
        m_favorites.setLight(light);
        m_favorites.updateFavoriteColors();
        m_favorites.updateFavoriteScenes();
    }

    // Needs a light set by show() before; the store is the very one the strip reads, so changes
    // made here reach the strip.
    FavoriteColorsManager& colorsStore()
    {
        EXPECT_NE(m_favorites.favoriteColorsManager(), nullptr);
        return *m_favorites.favoriteColorsManager();
    }
    // The scenes layer's store, which the test fills directly.
    FavoriteScenesStore& scenesStore()
    {
        EXPECT_NE(m_favorites.favoriteScenesManager(), nullptr);
        // The cast to a reference throws std::bad_cast if the scenes manager is not this store,
        // which fails the test at once.
        return dynamic_cast<FavoriteScenesStore&>(*m_favorites.favoriteScenesManager());
    }

    // The new colours are added before the old ones go, so that the store is empty only when asked to be.
    void setColours(const QList<QColor>& colours)
    {
        FavoriteColorsManager& store = colorsStore();
        // Counted before the additions, so that just the old colours go: with five old and three
        // new the store grows to eight and then loses its first five.
        const int old = store.colorsCount();
        for (const QColor& colour : colours) {
            store.append(colour);
        }
        for (int i = 0; i < old; ++i) {
            // Index 0 each time, since the remaining colours move up after a removal.
            store.removeColor(0);
        }
    }

    // Favourites named after their ids; the store announces the change, which rebuilds the strip.
    void setScenes(const QStringList& ids)
    {
        std::vector<std::unique_ptr<LightScene>> scenes;
        for (const QString& id : ids) {
            scenes.push_back(classicScene(id, id));
        }
        // Replaces the whole list in one step, unlike the colours, which are added and removed
        // singly.
        scenesStore().setScenes(std::move(scenes));
        m_favorites.updateFavoriteScenes();
    }

    // The strip shown with two favourite colours, red and blue, and two scenes, "A" and "B".
    LightDevice& stripWithTwoOfEach()
    {
        LightDevice& light = strip();
        // Has to come before the favourites are set, as both stores are reached through the light
        // shown.
        show(&light);
        setColours({QColor(255, 0, 0), QColor(0, 0, 255)});
        setScenes({QStringLiteral("A"), QStringLiteral("B")});
        return light;
    }

    // Keeps the layout's order and leaves out views that are not favourite buttons. Callers ask
    // again after a change, as a rebuild may have replaced or removed buttons.
    static QList<FavoriteButton*> buttonsOf(const QWidget& strip)
    {
        QList<FavoriteButton*> buttons;
        for (QWidget* view : DeviceRowFavorites::arrangedSubviews(strip)) {
            if (auto* button = qobject_cast<FavoriteButton*>(view)) {
                buttons.append(button);
            }
        }
        return buttons;
    }
    QList<FavoriteButton*> colourButtons() const { return buttonsOf(m_colourStrip); }
    QList<FavoriteButton*> sceneButtons() const { return buttonsOf(m_sceneStrip); }

    // Read from the light's values and not from the strip, so it tells what a click did to the
    // light itself. Empty when no scene plays.
    QString playing() const
    {
        const LightScene* scene = m_light->currentLightValues()->scene();
        return scene ? scene->id() : QString();
    }

    struct Posted {
        QString name;
        // Turns null if the sender is deleted, so a comparison never meets a dangling pointer.
        QPointer<QObject> object;
    };

    // This and the members down to m_light come before m_favorites because its initializer uses
    // them, and members are initialized in the order of declaration.
    NoSceneScripts m_scripts;
    RecordingAlertPresenter m_presenter;
    QWidget m_colourStrip;
    QWidget m_sceneStrip;
    LightDevice* m_light = nullptr;
    // The scenes callback reads m_light when it is called, not when it is made, so it follows each
    // show() and answers false while there is no light.
    DeviceRowFavorites m_favorites{m_colourStrip, m_sceneStrip,
                                   [this] { return m_light != nullptr && m_light->supportsScenes(); },
                                   m_rig.services().notificationCenter,
                                   DeletionConfirmations(m_presenter, m_rig.services().defaults.preferences())};
    QList<Posted> m_posted;
    // Owns the offline lights for the length of a test; TearDown() empties it.
    std::vector<std::unique_ptr<LightDevice>> m_lights;
};

// Colours are shown without a cut in this test, while scenes stop at six: of A to H the strip
// shows A to F.
TEST_F(DeviceRowFavoritesTest, ShowsEveryColourAndTheFirstSixScenesInTheStoresOrder)
{
    show(&strip());
    const QList<QColor> colours{QColor(255, 0, 0), QColor(0, 0, 255), QColor(255, 128, 0)};
    setColours(colours);
    // Two more than the strip shows, so that the cut is visible.
    const QStringList eight = QStringLiteral("A B C D E F G H").split(QLatin1Char(' '));
    setScenes(eight);

    const QList<FavoriteButton*> shownColours = colourButtons();
    ASSERT_EQ(shownColours.size(), colours.size());
    for (int i = 0; i < colours.size(); ++i) {
        EXPECT_EQ(shownColours.at(i)->appearance().color(), colours.at(i)) << i;
        // A colour button carries no scene, which is how the two kinds of button are told apart.
        EXPECT_EQ(shownColours.at(i)->appearance().lightScene(), nullptr);
        EXPECT_EQ(shownColours.at(i)->size(), QSize(24, 24));
    }
    EXPECT_EQ(sceneIds(sceneButtons()), eight.mid(0, 6));
    EXPECT_EQ(sceneButtons().first()->toolTip(), QStringLiteral("A"));
    EXPECT_EQ(m_favorites.emptyFavoriteColorsButton(), nullptr);
    EXPECT_EQ(m_favorites.emptyFavoriteScenesButton(), nullptr);

    // A scene without a name is called so in its tool tip.
    std::vector<std::unique_ptr<LightScene>> unnamed;
    unnamed.push_back(classicScene(QStringLiteral("nameless"), QString()));
    scenesStore().setScenes(std::move(unnamed));
    m_favorites.updateFavoriteScenes();
    ASSERT_EQ(sceneButtons().size(), 1);
    EXPECT_EQ(sceneButtons().first()->toolTip(), QStringLiteral("Untitled Scene"));
}

// A rebuild reuses the buttons it has and removes those left over; a strip without favourites
// shows its "Add …" button instead.
TEST_F(DeviceRowFavoritesTest, RebuildsKeepTheirButtonsAndNeverShowADeletedFavourite)
{
    show(&strip());
    setColours({Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta});
    // Kept to compare addresses: the same pointers after the change mean the same widgets, not new
    // ones with equal looks.
    const QList<FavoriteButton*> five = colourButtons();
    ASSERT_EQ(five.size(), 5);
    // The fifth button has no place among three colours, and the guarded pointer shows when it is
    // really deleted.
    const QPointer<FavoriteButton> surplus = five.last();

    setColours({Qt::yellow, Qt::gray, Qt::white});
    EXPECT_EQ(colourButtons(), five.mid(0, 3)) << "the first three are kept in place, the last two removed";
    EXPECT_EQ(colourButtons().at(1)->appearance().color(), QColor(Qt::gray));
    // The surplus buttons are deleted by a posted event. No event loop runs here, so that event
    // has to be delivered by hand before the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(surplus.isNull());

    // Emptied stores leave only their "Add …" buttons, which go again with the first favourite.
    const struct {
        // Lets both strips go through the same steps; the button is asked for anew each time,
        // because it comes and goes with the favourites.
        const char* what;
        QWidget* strip;
        std::function<void(bool)> fill;
        std::function<QPushButton*()> emptyButton;
        QString title;
    } strips[] = {
        {"colours", &m_colourStrip, [this](bool any) { setColours(any ? QList<QColor>{Qt::red} : QList<QColor>{}); },
         [this] { return m_favorites.emptyFavoriteColorsButton(); }, QStringLiteral("Add Color…")},
        {"scenes", &m_sceneStrip,
         [this](bool any) { setScenes(any ? QStringList{QStringLiteral("A")} : QStringList{}); },
         [this] { return m_favorites.emptyFavoriteScenesButton(); }, QStringLiteral("Add Scene…")},
    };
    for (const auto& s : strips) {
        s.fill(true);
        // Emptied after it held one favourite, so the check is on the change from one to none and
        // not on a strip that never had any.
        s.fill(false);
        QPushButton* empty = s.emptyButton();
        ASSERT_NE(empty, nullptr) << s.what;
        EXPECT_EQ(empty->text(), s.title);
        // Compares the whole layout, so a favourite button left behind would fail here even if it
        // were hidden from the other checks.
        EXPECT_EQ(DeviceRowFavorites::arrangedSubviews(*s.strip), QList<QWidget*>{empty}) << s.what;

        s.fill(true);
        EXPECT_EQ(s.emptyButton(), nullptr) << s.what;
        EXPECT_EQ(buttonsOf(*s.strip).size(), 1) << s.what;
        // Together with the line above this shows that the one view is the favourite, with no "Add
        // …" button beside it.
        EXPECT_EQ(DeviceRowFavorites::arrangedSubviews(*s.strip).size(), 1) << s.what;
    }
}

// A stored colour counts as the light's when each component differs by at most about a hundredth.
TEST_F(DeviceRowFavoritesTest, TheColourOfTheLightWithinAHundredthIsSelectedButNoneInWhiteMode)
{
    LightDevice& light = strip();
    show(&light);
    // The light shows pure green: each component of a stored colour is a 255th step.
    setColours({QColor(0, 255, 0), QColor(2, 253, 1), QColor(3, 255, 0), QColor(0, 0, 255)});
    // The second colour is off by 2, 2 and 1 steps, and 2/255 is about 0.008, so it still matches.
    // The third is off by 3 steps in red, 3/255 or about 0.012, and does not. Two buttons may thus
    // be selected at once.
    EXPECT_EQ(selection(colourButtons()), (QList<bool>{true, true, false, false}));

    workingValues(light).setTemperatureBased(true);
    // Changing the light's values directly announces no change of favourites, so the strip has to
    // be updated by hand.
    m_favorites.updateFavoriteColors();
    EXPECT_EQ(selection(colourButtons()), (QList<bool>{false, false, false, false}));
}

// The strip compares ids, so a scene edited on the light still marks the favourite it came from.
TEST_F(DeviceRowFavoritesTest, TheSceneWithTheLightsSceneIdIsSelectedUntilTheSceneEnds)
{
    LightDevice& light = strip();
    show(&light);
    setScenes({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Another name and other steps: the id alone decides.
    light.setScene(classicScene(QStringLiteral("B"), QStringLiteral("Renamed")));
    m_favorites.updateFavoriteScenes();
    EXPECT_EQ(selection(sceneButtons()), (QList<bool>{false, true, false}));

    // Setting a hue ends the scene, so no id is left to match and no button stays selected.
    light.setHue(200);
    m_favorites.updateFavoriteScenes();
    EXPECT_EQ(selection(sceneButtons()), (QList<bool>{false, false, false}));
}

// Follows a scene click, a colour click and the edit action on one strip, each checked on the
// light, on the buttons and in the announcements.
TEST_F(DeviceRowFavoritesTest, AClickAppliesTheFavouriteAndAnnouncesItOnce)
{
    LightDevice& light = stripWithTwoOfEach();

    QTest::mouseClick(sceneButtons().at(1), Qt::LeftButton);
    EXPECT_EQ(playing(), QStringLiteral("B"));
    // No update is called here: the click itself has to refresh the selection.
    EXPECT_EQ(selection(sceneButtons()), (QList<bool>{false, true}));
    // The list was not cleared after the strip was filled, so this also shows that filling the
    // stores posts neither of the two notifications.
    ASSERT_EQ(m_posted.size(), 1);
    EXPECT_EQ(m_posted.first().name, InterfaceNotifications::favoriteSceneDidChange);
    EXPECT_EQ(m_posted.first().object, &light);

    // The colour leaves the scene.
    m_posted.clear();
    QTest::mouseClick(colourButtons().at(1), Qt::LeftButton);
    const LightValues& values = *light.currentLightValues();
    EXPECT_EQ(values.scene(), nullptr);
    EXPECT_FALSE(values.temperatureBased());
    // Blue, the second favourite, is hue 240 at full saturation in the light's units.
    EXPECT_EQ(values.hue(), 240);
    EXPECT_EQ(values.saturation(), 100);
    EXPECT_EQ(selection(colourButtons()), (QList<bool>{false, true}));
    // The colour click must refresh the scene strip as well, or scene B would stay marked though
    // it has ended.
    EXPECT_EQ(selection(sceneButtons()), (QList<bool>{false, false}));
    ASSERT_EQ(m_posted.size(), 1);
    EXPECT_EQ(m_posted.first().name, InterfaceNotifications::favoriteColorDidChange);
    EXPECT_EQ(m_posted.first().object, &light);

    // Editing a scene plays it and asks for the scenes tab.
    QSignalSpy settings(&m_favorites, &DeviceRowFavorites::deviceSettingsRequested);
    m_favorites.favoriteSceneEditMenuAction(sceneButtons().at(0));
    EXPECT_EQ(playing(), QStringLiteral("A"));
    ASSERT_EQ(settings.size(), 1);
    EXPECT_EQ(settings.first().at(0).value<DeviceSettingsTab>(), DeviceSettingsTab::Scenes);
    EXPECT_FALSE(settings.first().at(1).toBool());
}

// Both lights' stores post to the same notification center, so the strip has to tell its own
// light's changes from the others'.
TEST_F(DeviceRowFavoritesTest, OnlyTheStripsOwnLightsChangesRebuildIt)
{
    LightDevice& light = strip();
    LightDevice& other = offlineLight(DeviceType::Code57, QStringLiteral("OTHER"));
    show(&light);
    setColours({QColor(0, 255, 0), QColor(0, 0, 255)});
    ASSERT_EQ(selection(colourButtons()), (QList<bool>{true, false}));

    // The light turns blue behind the strip's back; only a change of its own favourites shows it.
    light.setHueSaturationBasedColor(QColor(0, 0, 255), true);
    auto* otherColours = dynamic_cast<FavoriteColorsStore*>(FavoriteColorsManager::manager(&other));
    ASSERT_NE(otherColours, nullptr);
    // The old selection serves as the sign: as long as green stays marked on a light that is now
    // blue, the strip has not been rebuilt.
    otherColours->append(Qt::blue);
    EXPECT_EQ(selection(colourButtons()), (QList<bool>{true, false}));

    colorsStore().append(Qt::cyan);
    // The strip's own store has changed, so the rebuild now compares with blue: green is unmarked,
    // blue is marked and the new cyan is not.
    EXPECT_EQ(selection(colourButtons()), (QList<bool>{false, true, false}));
}

// Deletes the second colour and then the second scene, each first without an answer and then
// confirmed. Scene B plays meanwhile, so the last deletion removes the running scene.
TEST_F(DeviceRowFavoritesTest, ADeletionHappensOnlyWhenTheUserConfirmsIt)
{
    LightDevice& light = stripWithTwoOfEach();
    light.setScene(classicScene(QStringLiteral("B"), QStringLiteral("B")));
    m_favorites.updateFavoriteScenes();

    const struct {
        const char* what;
        // The buttons are looked up when the function runs, so the second call uses the button
        // that is in the strip at that time.
        std::function<void()> deleteSecond;
        std::function<int()> count;
        std::function<int()> shown;
    } kinds[] = {
        {"colour", [this] { m_favorites.favoriteColorDeleteMenuAction(colourButtons().at(1)); },
         [this] { return colorsStore().colorsCount(); }, [this] { return int(colourButtons().size()); }},
        {"scene", [this] { m_favorites.favoriteSceneDeleteMenuAction(sceneButtons().at(1)); },
         [this] { return scenesStore().scenesCount(); }, [this] { return int(sceneButtons().size()); }},
    };
    for (const auto& kind : kinds) {
        // The presenter keeps the alerts of both kinds, so the count is taken afresh for each.
        const qsizetype asked = m_presenter.alerts().size();
        // Unanswered, the alert cancels.
        kind.deleteSecond();
        EXPECT_EQ(m_presenter.alerts().size(), asked + 1) << kind.what;
        EXPECT_EQ(kind.count(), 2) << kind.what;
        EXPECT_EQ(kind.shown(), 2) << kind.what;
        // A cancelled deletion must leave the light alone too, not just the store.
        EXPECT_EQ(playing(), QStringLiteral("B")) << kind.what;

        // Scripted before the deletion is asked for, because the alert is answered while that call
        // runs; this answer confirms.
        m_presenter.answerNextAlert({0, false});
        kind.deleteSecond();
        EXPECT_EQ(kind.count(), 1) << kind.what;
        EXPECT_EQ(kind.shown(), 1) << kind.what;
    }
    EXPECT_EQ(m_presenter.alerts().at(0).alert.messageText, QStringLiteral("Delete the Favorite Color?"));
    // Each kind raises two alerts, the cancelled and the confirmed one, so the colour's are at 0
    // and 1 and the scene's start at 2.
    EXPECT_EQ(m_presenter.alerts().at(2).alert.messageText, QStringLiteral("Delete the Scene \"B\"?"));
    // The scene played was the deleted one: the strip plays the first remaining favourite.
    EXPECT_EQ(playing(), QStringLiteral("A"));
}

// The two "Add …" buttons make nothing themselves; they ask for the settings on the tab that fits
// their strip.
TEST_F(DeviceRowFavoritesTest, EmptyStripsAskForTheSettingsTabWhereFavouritesAreMade)
{
    show(&strip());
    setColours({});
    setScenes({});
    QSignalSpy settings(&m_favorites, &DeviceRowFavorites::deviceSettingsRequested);
    ASSERT_NE(m_favorites.emptyFavoriteColorsButton(), nullptr);
    ASSERT_NE(m_favorites.emptyFavoriteScenesButton(), nullptr);
    QTest::mouseClick(m_favorites.emptyFavoriteColorsButton(), Qt::LeftButton);
    QTest::mouseClick(m_favorites.emptyFavoriteScenesButton(), Qt::LeftButton);
    ASSERT_EQ(settings.size(), 2);
    // The requests come in the order of the clicks, colours first, so a button wired to the wrong
    // tab would be seen here.
    EXPECT_EQ(settings.at(0).at(0).value<DeviceSettingsTab>(), DeviceSettingsTab::Colors);
    EXPECT_EQ(settings.at(1).at(0).value<DeviceSettingsTab>(), DeviceSettingsTab::Scenes);
}

// A white light has a colour store but no scenes manager, and both strips stay empty: not even the
// "Add …" buttons appear.
TEST_F(DeviceRowFavoritesTest, ALightWithoutScenesShowsAndDoesNothing)
{
    LightDevice& white = offlineLight(DeviceType::Code200, QStringLiteral("WHITE"));
    show(&white);
    EXPECT_NE(m_favorites.favoriteColorsManager(), nullptr);
    EXPECT_EQ(m_favorites.favoriteScenesManager(), nullptr);
    EXPECT_TRUE(DeviceRowFavorites::arrangedSubviews(m_colourStrip).isEmpty());
    EXPECT_TRUE(DeviceRowFavorites::arrangedSubviews(m_sceneStrip).isEmpty());
    EXPECT_FALSE(m_favorites.shouldEnableMenuForColorButton(nullptr));

    // Buttons left from a strip shown before do nothing for it.
    FavoriteButton stray;
    // The actions are called directly, as a late click on an old button would call them; they must
    // neither announce nor ask for anything.
    m_favorites.favoriteColorButtonAction(&stray);
    m_favorites.favoriteColorDeleteMenuAction(&stray);
    EXPECT_TRUE(m_posted.isEmpty());
    EXPECT_TRUE(m_presenter.alerts().isEmpty());
}

// Covers the whole way from the button to the light's own state, which the offline lights cannot
// show.
TEST_F(DeviceRowFavoritesTest, AClickedColourIsWhatTheStripUploadsNext)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Strano"), QStringLiteral("SIM57-1"));
    std::unique_ptr<LightDevice> light =
        ProductTable::row(DeviceType::Code57)
            .make(m_rig.management(), LightRig::serviceFor(simulated, QStringLiteral("Strip")));
    light->setReachable(true);
    // Initialization exchanges requests with the simulated light, so the favourites are shown and
    // clicked after it has ended.
    ASSERT_TRUE(m_rig.advanceUntil([&light] { return !light->initializing(); }));
    show(light.get());
    setColours({QColor(255, 0, 0), QColor(0, 0, 255)});
    // Forgets the requests made so far, so that the wait below is met by the upload that follows
    // the click.
    simulated.clearRequests();

    QTest::mouseClick(colourButtons().at(1), Qt::LeftButton);
    // The light's own values change at once; the device learns of them with the next upload.
    EXPECT_EQ(light->currentLightValues()->hue(), 240);
    // No update tick is started in this test, so the upload is set off by hand; a false answer
    // would mean the click left nothing to send.
    ASSERT_TRUE(light->sendDataToDevicesIfNeeded());
    // Waits for both the request and the end of the update, since the request reaches the
    // simulated light before the sender has dealt with the answer.
    ASSERT_TRUE(m_rig.advanceUntil([&] {
        return !light->updatingLightValues() &&
               !simulated.requestsTo("PUT", QStringLiteral("/velbrin/lights")).isEmpty();
    }));
    // Read from the simulated light's state, so it shows that the values were taken up and not
    // merely sent.
    const Json lights = simulated.state(LightDocument::Lights)["lights"][0];
    EXPECT_EQ(lights["hue"], 240);
    EXPECT_EQ(lights["saturation"], 100);
    // This light belongs to the test and is deleted when it returns, before TearDown() runs, so
    // the favourites have to let go of it here.
    show(nullptr);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
