/*
 * Exercises the store of a light's favourite scenes in both of its modes: legacy scenes made of
 * steps, and scenes that name an installed script. A case usually seeds the stored JSON and the
 * list of installed scripts first, since a store takes both in while it is being made, then calls
 * the store and compares its answer, its list, the stored text, the log and the recorded writes
 * and announcements. Both modes read the same key for a serial, so a test that changes mode works
 * on the list the other mode left. Restart cases read the favourites back through a new store.
 */
#include "scenes/favorites/FavoriteScenesStore.h"

#include "foundation/config/DefaultsKeys.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/logging/Logger.h"
#include "tests/scenes/favorites/FavoritesTestFixture.h"
#include "tests/support/LogCapture.h"

namespace {
namespace LUMIDOCK_UNITY_ID {

// The slash lets the round trips below cover a serial that is not just letters and digits.
const QString serial = QStringLiteral("SN/2");

// Builds a legacy scene with a single step. The texts are inserted without JSON escaping, so an id
// or name must not contain quotes or backslashes. Tests vary the content by replacing the hue in
// the result.
QString sceneJson(const QString& id, const QString& name = QStringLiteral("Scene"))
{
    return QStringLiteral(R"({"id":"%1","name":"%2","_transitionType":0,"scene":[{"hue":10,"saturation":50,)"
                          R"("brightness":60,"durationMs":3000,"transitionMs":1000}]})")
        .arg(id, name);
}

// A script scene has no steps; the script it plays is named under sceneParameters, apart from the
// scene's own id.
QString scriptSceneJson(const QString& id, const QString& script)
{
    return QStringLiteral(
               R"({"id":"%1","name":"Script","_transitionType":0,"scene":[],"sceneParameters":{"scene":"%2"}})")
        .arg(id, script);
}

// Neither the parse nor the decoding is checked here, so the text must be a readable scene.
std::unique_ptr<LightScene> decode(const QString& json)
{
    return LightScene::fromJson(JsonCoding::parse(json.toUtf8()).value()).take();
}

QStringList shippedIdentifiers()
{
    QStringList ids;
    const Json scenes = shippedArray("DefaultFavoriteScenes.json");
    for (const Json& scene : scenes) {
        ids.append(JsonCoding::toQString(scene["id"].get<std::string>()));
    }
    return ids;
}

SceneInfo script(const char* name, const QString& identifier)
{
    return {QString::fromLatin1(name), identifier, false};
}

class FavoriteScenesStoreTest : public FavoritesTestFixture {
protected:
    // The flag selects the mode: false for legacy scenes, true for script scenes.
    std::unique_ptr<FavoriteScenesStore> makeStore(bool javascript = false)
    {
        return std::make_unique<FavoriteScenesStore>(serial, javascript, *m_defaults, m_notificationCenter, m_scripts);
    }
    // Stores the JSON array of the scenes' texts as the light's favourites.
    void storeScenes(const QStringList& scenes)
    {
        storeText(QLatin1Char('[') + scenes.join(QLatin1Char(',')) + QLatin1Char(']'));
    }
    // Takes any text, so that a test can also seed something that is no scene list. The seeding
    // itself is cleared from the recorded writes.
    void storeText(const QString& text)
    {
        m_defaults->setValue(DefaultsKeys::favoriteScenesKey(serial), text);
        m_writes->clear();
    }
    QString storedText() const { return m_defaults->stringValue(DefaultsKeys::favoriteScenesKey(serial)); }
    // The identifiers of the stored list, in order.
    QStringList storedIdentifiers() const
    {
        QStringList ids;
        // Text that does not parse counts as an empty list, so a comparison fails with a readable
        // difference instead of an exception.
        const Json scenes = JsonCoding::parse(storedText().toUtf8()).value_or(Json::array());
        for (const Json& scene : scenes) {
            ids.append(JsonCoding::toQString(scene["id"].get<std::string>()));
        }
        return ids;
    }
    static QStringList identifiers(FavoriteScenesStore& store)
    {
        QStringList ids;
        for (int i = 0; i < store.scenesCount(); ++i) {
            ids.append(store.scene(i)->id());
        }
        return ids;
    }
    // The scripts already offered to this light, kept apart from the list so that a removed scene
    // is not mistaken for a new script.
    QStringList offered() const { return m_defaults->stringList(DefaultsKeys::loadedDefaultScenesKey(serial)); }

    FixedSceneScripts m_scripts;
};

TEST_F(FavoriteScenesStoreTest, FirstUseSeedsTheShippedScenesOrOneSceneAScriptAndWritesNothing)
{
    const QStringList shipped = shippedIdentifiers();
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_EQ(identifiers(*makeStore(false)), shipped);

    // Given as Zeta, Alpha and expected as Alpha, Zeta: the seeded scenes are sorted, not kept in
    // the order of installation. Each takes its script's identifier as its own id and the script's
    // name as its name.
    m_scripts.scripts = {script("Zeta", QStringLiteral("z.script")), script("Alpha", QStringLiteral("a.script"))};
    const auto scripted = makeStore(true);
    EXPECT_EQ(identifiers(*scripted), (QStringList{QStringLiteral("a.script"), QStringLiteral("z.script")}));
    EXPECT_EQ(scripted->scene(0)->name(), QStringLiteral("Alpha"));
    EXPECT_EQ(sceneID(*scripted->scene(0)->sceneParameters()), QStringLiteral("a.script"));

    // Neither store has persisted its seed; that waits for a change.
    EXPECT_EQ(m_writes->count(), 0);
    EXPECT_TRUE(m_changes.isEmpty());
}

TEST_F(FavoriteScenesStoreTest, StoredScenesReadOneByOneAndTheUnreadableTextIsKeptAsideBeforeItIsWritten)
{
    // It has no name, which is what makes it unreadable: the "no steps" scene further down has the
    // same shape with a name, and it decodes.
    const QString broken = QStringLiteral(R"({"id":"B","scene":[]})");
    // One bad entry costs only itself, so A and C survive B. Text that is no JSON, or JSON that is
    // no array, gives the shipped scenes.
    const struct {
        QString stored;
        QStringList loaded; // empty: the shipped scenes
    } cases[] = {
        {QLatin1Char('[') + sceneJson(QStringLiteral("A")) + QLatin1Char(',') + broken + QLatin1Char(',') +
             sceneJson(QStringLiteral("C")) + QLatin1Char(']'),
         {QStringLiteral("A"), QStringLiteral("C")}},
        {QStringLiteral("not json ["), {}},
        {QStringLiteral(R"({"id":"A"})"), {}},
    };
    for (const auto& c : cases) {
        storeText(c.stored);
        // Capturing starts before the store is made, because the message comes from loading.
        LogCapture log;
        const auto store = makeStore();
        EXPECT_EQ(identifiers(*store), c.loaded.isEmpty() ? shippedIdentifiers() : c.loaded) << c.stored.toStdString();
        ASSERT_TRUE(Logger::flush());
        EXPECT_EQ(log.count(QStringLiteral("favourite scene")), 1) << c.stored.toStdString();
        // Loading alone leaves the stored text as it was, even when part of it could not be read.
        EXPECT_EQ(storedText(), c.stored);

        // This move causes the first write, which would destroy the unreadable text. The store
        // must first copy the whole original to its own key, including the entries it could read.
        store->moveScene(0, 1);
        EXPECT_EQ(m_defaults->stringValue(DefaultsKeys::unreadableFavoriteScenesKey(serial)), c.stored);
        EXPECT_EQ(storedIdentifiers().size(), store->scenesCount());
        // Flushes what the move logged while this pass's capture still exists, so that it does not
        // run into the next count.
        ASSERT_TRUE(Logger::flush());
    }
}

TEST_F(FavoriteScenesStoreTest, ARepeatedIdentifierKeepsItsFirstPlaceAndTheLaterScene)
{
    // Of A "first", B, A "second", the list keeps A and B in that order, with A now named
    // "second".
    storeScenes({sceneJson(QStringLiteral("A"), QStringLiteral("first")), sceneJson(QStringLiteral("B")),
                 sceneJson(QStringLiteral("A"), QStringLiteral("second"))});
    const auto store = makeStore();
    EXPECT_EQ(identifiers(*store), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(store->favoriteSceneIdentifiers(), identifiers(*store));
    EXPECT_EQ(store->scene(QStringLiteral("A"))->name(), QStringLiteral("second"));
}

TEST_F(FavoriteScenesStoreTest, MovesFollowTheListAndOnlyEqualIndexesWriteNothing)
{
    const QStringList abcd = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    // Moving 0 to 2 turns ABCD into BCAD. Equal indexes end without a write. Index 4 lies past the
    // last one, 3: the order stays and nothing is announced, but the list is still written.
    const struct {
        int from;
        int to;
        QString order; // empty: nothing written
        int changes;
    } moves[] = {{0, 2, QStringLiteral("BCAD"), 1},
                 {3, 0, QStringLiteral("DABC"), 1},
                 {1, 1, QString(), 0},
                 {0, 4, QStringLiteral("ABCD"), 0}};
    for (const auto& move : moves) {
        QStringList scenes;
        for (const QString& id : abcd) {
            scenes.append(sceneJson(id));
        }
        storeScenes(scenes);
        m_changes.clear();
        makeStore()->moveScene(move.from, move.to);
        EXPECT_EQ(m_writes->count(), move.order.isEmpty() ? 0 : 1) << move.from << " to " << move.to;
        if (!move.order.isEmpty()) {
            EXPECT_EQ(storedIdentifiers().join(QString()), move.order);
        }
        EXPECT_EQ(m_changes.size(), move.changes);
    }
}

TEST_F(FavoriteScenesStoreTest, SaveOrAppendAnswersWhetherTheListChanged)
{
    m_scripts.scripts = {script("Flow", QStringLiteral("flow"))};
    storeScenes({sceneJson(QStringLiteral("A"))});
    const auto legacy = makeStore(false);
    // The cases share one store and build on each other: the hue of 20 set by "with other steps"
    // stays in A, and "new" adds N behind it. The two cases that expect no change to A must
    // therefore come before the one that edits it.
    const struct {
        const char* what;
        QString scene;
        bool changed;
        QString logged;
    } cases[] = {
        {"unchanged", sceneJson(QStringLiteral("A")), false, QString()},
        {"under another name", sceneJson(QStringLiteral("A"), QStringLiteral("Renamed")), false, QString()},
        {"with other steps",
         sceneJson(QStringLiteral("A")).replace(QStringLiteral("\"hue\":10"), QStringLiteral("\"hue\":20")), true,
         QString()},
        {"new", sceneJson(QStringLiteral("N")), true, QString()},
        {"empty id", sceneJson(QString()), false, QStringLiteral("saveOrAppend(_:): empty identifier in scene")},
        {"script scene", scriptSceneJson(QStringLiteral("S"), QStringLiteral("flow")), false,
         QStringLiteral("Can not mix legacy and JS scenes")},
        {"no steps", QStringLiteral(R"({"id":"E","name":"E","scene":[]})"), false,
         QStringLiteral("Too few legacy scene elements: 0")},
    };
    for (const auto& c : cases) {
        LogCapture log;
        m_changes.clear();
        m_writes->clear();
        // The answer, the announcement and the write go together: a change brings one of each,
        // while a scene that is refused or brings nothing new leaves the list unannounced and
        // unwritten.
        EXPECT_EQ(legacy->saveOrAppend(*decode(c.scene)), c.changed) << c.what;
        EXPECT_EQ(m_changes.size(), c.changed ? 1 : 0) << c.what;
        EXPECT_EQ(m_writes->count(), c.changed ? 1 : 0) << c.what;
        ASSERT_TRUE(Logger::flush());
        if (!c.logged.isEmpty()) {
            EXPECT_EQ(log.count(c.logged), 1) << c.what;
        }
    }
    EXPECT_EQ(storedIdentifiers(), (QStringList{QStringLiteral("A"), QStringLiteral("N")}));
    EXPECT_EQ(legacy->scene(0)->name(), QStringLiteral("Scene")) << "the favourite keeps its own name";
    // The new step did arrive, although the name stayed.
    EXPECT_EQ(legacy->scene(0)->scene().first()->hue(), 20.0);
}

// The favourites own their names: a scene saved from a light's or an editor's copy brings its content, not its name,
// which only a rename changes.
TEST_F(FavoriteScenesStoreTest, AFavouritesNameChangesOnlyByARename)
{
    storeScenes({sceneJson(QStringLiteral("A"), QStringLiteral("Dawn"))});
    const auto legacy = makeStore(false);
    const QString edited = sceneJson(QStringLiteral("A"), QStringLiteral("Old"))
                               .replace(QStringLiteral("\"hue\":10"), QStringLiteral("\"hue\":30"));
    // Both calls get a scene with a new hue and another name; the hue of 30 is taken and "Old" is
    // not.
    legacy->save(*decode(edited));
    legacy->keep(*decode(edited));
    EXPECT_EQ(legacy->scene(QStringLiteral("A"))->name(), QStringLiteral("Dawn"));
    EXPECT_EQ(legacy->scene(QStringLiteral("A"))->scene().first()->hue(), 30.0);

    m_changes.clear();
    m_writes->clear();
    EXPECT_TRUE(legacy->rename(QStringLiteral("A"), QStringLiteral("Dusk")));
    // Repeating a rename still answers true, as the favourite exists and has that name, but it
    // adds neither an announcement nor a write. Only an unknown id answers false.
    EXPECT_TRUE(legacy->rename(QStringLiteral("A"), QStringLiteral("Dusk")));
    EXPECT_FALSE(legacy->rename(QStringLiteral("B"), QStringLiteral("Dusk")));
    EXPECT_EQ(m_changes.size(), 1);
    EXPECT_EQ(m_writes->count(), 1);
    restartDefaults();
    EXPECT_EQ(makeStore(false)->scene(QStringLiteral("A"))->name(), QStringLiteral("Dusk"));
}

TEST_F(FavoriteScenesStoreTest, AScriptStoreTakesOnlyScenesOfInstalledScripts)
{
    m_scripts.scripts = {script("Flow", QStringLiteral("flow"))};
    // Nothing is stored yet, so this store starts with the seeded scene "flow", which is why the
    // final list has two entries.
    const auto scripted = makeStore(true);
    // The scene's script must be among the installed ones, whatever the scene's own id is: S names
    // "flow" and is taken, T names "gone" and is not. A legacy scene is refused before its content
    // matters.
    const struct {
        QString scene;
        bool taken;
        QString logged;
    } cases[] = {
        {scriptSceneJson(QStringLiteral("S"), QStringLiteral("flow")), true, QString()},
        {scriptSceneJson(QStringLiteral("T"), QStringLiteral("gone")), false,
         QStringLiteral("canImport(scene:): can not add scene with unknown JS identifier gone")},
        {sceneJson(QStringLiteral("L")), false, QStringLiteral("Can not mix legacy and JS scenes")},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(scripted->saveOrAppend(*decode(c.scene)), c.taken) << c.scene.toStdString();
        ASSERT_TRUE(Logger::flush());
        if (!c.logged.isEmpty()) {
            EXPECT_EQ(log.count(c.logged), 1) << c.scene.toStdString();
        }
    }
    EXPECT_EQ(identifiers(*scripted), (QStringList{QStringLiteral("flow"), QStringLiteral("S")}));
}

TEST_F(FavoriteScenesStoreTest, ScriptsInstalledLaterAreOfferedOnceAndTheListIsWrittenFirst)
{
    // A built-in script counts as offered from the start. Comet therefore gets no scene of its
    // own, while the two other scripts are new to this light.
    const QString builtIn = FavoriteScenesStore::builtInScriptIdentifiers().first();
    m_scripts.scripts = {script("Comet", builtIn), script("Zigzag", QStringLiteral("z.new")),
                         script("Aurora", QStringLiteral("a.new"))};
    storeScenes({scriptSceneJson(QStringLiteral("mine"), builtIn)});
    // The offered key is written after the list, so a reader of the key always finds the scenes in the list.
    QStringList listWhenOffered;
    // Connected before the store is made, since the offer happens during its construction.
    QObject::connect(m_defaults.get(), &UserDefaults::valueChanged, m_defaults.get(), [&](const QString& key) {
        if (key == DefaultsKeys::loadedDefaultScenesKey(serial)) {
            listWhenOffered = storedIdentifiers();
        }
    });

    const auto first = makeStore(true);
    // The user's own scene stays in front, and the new ones follow sorted by name, Aurora before
    // Zigzag, though they were installed the other way round.
    const QStringList expected = {QStringLiteral("mine"), QStringLiteral("a.new"), QStringLiteral("z.new")};
    EXPECT_EQ(identifiers(*first), expected);
    EXPECT_EQ(listWhenOffered, expected);
    EXPECT_EQ(offered(), (FavoriteScenesStore::builtInScriptIdentifiers() +
                          QStringList{QStringLiteral("a.new"), QStringLiteral("z.new")}));

    // The user removes an offered script's scene; it is not offered again after a restart.
    first->removeScene(1, nullptr);
    restartDefaults();
    const auto second = makeStore(true);
    EXPECT_EQ(identifiers(*second), (QStringList{QStringLiteral("mine"), QStringLiteral("z.new")}));
    // Both scripts are recorded as offered, so the second store finds nothing to add and writes
    // nothing.
    EXPECT_EQ(m_writes->count(), 0);
}

TEST_F(FavoriteScenesStoreTest, NewScenesAreAppendedAnnouncedOnceAndOutliveARestart)
{
    m_scripts.scripts = {script("Flow", QStringLiteral("flow"))};
    auto scripted = makeStore(true);
    // The new scene gets an id of its own and only borrows the script's name, so one script can
    // have several favourites. An unknown script gives null and, as the single announcement shows,
    // leaves the list alone.
    const auto made = scripted->createNewJavacsriptScene(QStringLiteral("flow"));
    ASSERT_NE(made, nullptr);
    const QString id = made->id();
    EXPECT_EQ(made->name(), QStringLiteral("Flow"));
    EXPECT_EQ(scripted->createNewJavacsriptScene(QStringLiteral("unknown")), nullptr);
    EXPECT_EQ(m_changes, QStringList{serial});

    scripted.reset();
    restartDefaults();
    EXPECT_EQ(identifiers(*makeStore(true)), (QStringList{QStringLiteral("flow"), id}));

    // Replaces the script scenes under the same key, so the legacy store below starts from A
    // alone.
    storeScenes({sceneJson(QStringLiteral("A"))});
    m_changes.clear();
    const auto legacy = makeStore(false);
    const auto blue = legacy->createNewScene();
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->count(), 1);
    EXPECT_EQ(storedIdentifiers(), (QStringList{QStringLiteral("A"), blue->id()}));
    EXPECT_EQ(m_changes.size(), 1);
}

TEST_F(FavoriteScenesStoreTest, ScenesHandedOutAreTheCallersCopiesAcrossSavesAndStores)
{
    const auto legacy = makeStore(false);
    const auto made = legacy->createNewScene();
    ASSERT_TRUE(made);
    const QString id = made->id();
    // A second copy of the same favourite, so that the object returned on creation and the one
    // fetched later are both checked at the end.
    const auto held = legacy->scene(id);
    ASSERT_TRUE(held);

    // Editing what the caller holds changes no favourite until it is saved.
    held->setName(QStringLiteral("Mine"));
    // A new scene starts without a name, so the empty text shows that the edit of the held copy
    // did not reach the favourite.
    EXPECT_EQ(legacy->scene(id)->name(), QString());
    // Saving and storing replace the favourites; what the callers hold stays whole.
    legacy->save(*decode(sceneJson(id, QStringLiteral("Evening"))));
    legacy->append(*decode(sceneJson(QStringLiteral("B"))));
    // Empties the list while both copies are still held; reading them afterwards must not depend
    // on the favourites they came from.
    legacy->setScenes({});
    EXPECT_EQ(made->id(), id);
    EXPECT_EQ(made->count(), 1);
    EXPECT_EQ(held->name(), QStringLiteral("Mine"));
}

TEST_F(FavoriteScenesStoreTest, AResetRestoresTheShippedSceneAndIsWritten)
{
    const QString shippedId = shippedIdentifiers().first();
    auto legacy = makeStore(false);
    auto favourite = legacy->scene(shippedId);
    const QString shippedName = favourite->name();
    ASSERT_TRUE(legacy->rename(shippedId, QStringLiteral("Mine")));
    // Fetched again because the earlier copy still carries the shipped name and would not show a
    // reset.
    favourite = legacy->scene(shippedId);
    ASSERT_TRUE(legacy->canReset(*favourite));
    // Drops the rename's announcement, so that the one counted below is the reset's.
    m_changes.clear();

    EXPECT_TRUE(legacy->reset(*favourite));
    // The reset also updates the scene passed in, so the caller's copy matches the favourite
    // again.
    EXPECT_EQ(favourite->name(), shippedName);
    EXPECT_EQ(m_changes.size(), 1);
    legacy.reset();
    restartDefaults();
    EXPECT_EQ(makeStore(false)->scene(shippedId)->name(), shippedName);

    m_scripts.scripts = {script("Flow", QStringLiteral("flow"))};
    const auto scripted = makeStore(true);
    // In script mode a reset is refused, and reset() agrees with what canReset() answers.
    EXPECT_FALSE(scripted->canReset(*scripted->scene(0)));
    EXPECT_FALSE(scripted->reset(*scripted->scene(0)));
}

TEST_F(FavoriteScenesStoreTest, RemovalsOutsideTheListAnswerFalse)
{
    storeScenes({sceneJson(QStringLiteral("A")), sceneJson(QStringLiteral("B")), sceneJson(QStringLiteral("C"))});
    const auto store = makeStore();
    // Index 7 of three scenes answers false, yet the unchanged list is written once. The removal
    // by an unknown scene after it ends earlier, so the count stays at 1.
    EXPECT_FALSE(store->removeScene(7, nullptr));
    EXPECT_EQ(m_writes->count(), 1);
    EXPECT_FALSE(store->remove(*decode(sceneJson(QStringLiteral("X"))), nullptr));
    EXPECT_EQ(m_writes->count(), 1);
    EXPECT_TRUE(m_changes.isEmpty());
    // The scene passed in is decoded afresh, so the favourite is found without being the same
    // object.
    EXPECT_TRUE(store->remove(*decode(sceneJson(QStringLiteral("B"))), nullptr));
    EXPECT_EQ(storedIdentifiers(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(m_changes.size(), 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
