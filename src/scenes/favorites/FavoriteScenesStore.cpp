/*
 * Keeps one light's favourite scenes as an ordered list of ids beside a map from id to scene,
 * loads both on demand and writes them back as one JSON text. The public calls load first, look a
 * scene up by position or id, change list and map together, then post the change and save. Scenes
 * coming in from callers pass canImport() before they reach the map, and those going out are
 * copies. A loaded list is the precondition of the private helpers that dereference m_identifiers
 * directly.
 */
#include "scenes/favorites/FavoriteScenesStore.h"

#include "devices/light/LightDevice.h"
#include "devices/products/StranoDevice.h"
#include "foundation/colour/ColourHelpers.h"
#include "foundation/config/DefaultsKeys.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "foundation/logging/Logger.h"
#include "platform/UserDefaults.h"
#include "scenes/favorites/FavoritesStorage.h"
#include "scenes/scripts/SceneScriptCatalog.h"

#include <QUuid>

namespace {

void logError(const QString& message)
{
    public_os_log(LogCategory::General, LogLevel::Error, message);
}

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

const QStringList& FavoriteScenesStore::builtInScriptIdentifiers()
{
    static const QStringList identifiers = {
        QStringLiteral("com.trandel.ld.sc.comet"),       QStringLiteral("com.trandel.ld.sc.dynamic"),
        QStringLiteral("com.trandel.ld.sc.flow"),        QStringLiteral("com.trandel.ld.sc.fusion"),
        QStringLiteral("com.trandel.ld.sc.glitch"),      QStringLiteral("com.trandel.ld.sc.kaleidoscope"),
        QStringLiteral("com.trandel.ld.sc.pendulum"),    QStringLiteral("com.trandel.ld.sc.rainbow-pro"),
        QStringLiteral("com.trandel.ld.sc.spectrum"),    QStringLiteral("com.trandel.ld.sc.stargazer"),
        QStringLiteral("com.trandel.ld.sc.trailblazer"), QStringLiteral("com.trandel.ld.sc.trickle"),
    };
    return identifiers;
}

// Nothing loads here. The defaults, the notification centre and the catalogue are held by
// reference and must outlive the store.
FavoriteScenesStore::FavoriteScenesStore(const QString& serialNumber, bool useJavascriptScenes, UserDefaults& defaults,
                                         NotificationCenter& notificationCenter, const SceneScriptCatalog& scripts)
    : m_device(serialNumber), m_useJavascriptScenes(useJavascriptScenes), m_defaults(defaults),
      m_notificationCenter(notificationCenter), m_scripts(scripts)
{
}

FavoriteScenesStore::~FavoriteScenesStore() = default;

const std::vector<std::unique_ptr<LightScene>>& FavoriteScenesStore::defaultLightScenes()
{
    if (m_defaultLightScenes) {
        return *m_defaultLightScenes;
    }
    // The empty list is set before the kind is checked, so a script store caches its empty answer
    // too.
    m_defaultLightScenes.emplace();
    if (m_useJavascriptScenes) {
        return *m_defaultLightScenes;
    }
    for (const Json& json : FavoritesStorage::defaultArray(QStringLiteral("DefaultFavoriteScenes.json"))) {
        Decoded<LightScene> scene = LightScene::fromJson(json);
        if (!scene) {
            qFatal("could not decode scene JSON");
        }
        m_defaultLightScenes->push_back(scene.take());
    }
    return *m_defaultLightScenes;
}

int FavoriteScenesStore::scenesCount()
{
    loadScenesIfNeeded();
    return static_cast<int>(m_scenes.size());
}

QStringList FavoriteScenesStore::favoriteSceneIdentifiers()
{
    loadScenesIfNeeded();
    return *m_identifiers;
}

std::unique_ptr<LightScene> FavoriteScenesStore::scene(int index)
{
    const LightScene* stored = storedScene(index);
    return stored ? stored->copy() : nullptr;
}

// The pointer belongs to the store and dangles once the favourite is replaced or removed, so it
// stays inside the class; callers outside get copies.
LightScene* FavoriteScenesStore::storedScene(int index)
{
    loadScenesIfNeeded();
    if (index < 0 || index >= m_identifiers->size()) {
        return nullptr;
    }
    const auto found = m_scenes.find(m_identifiers->at(index));
    return found == m_scenes.end() ? nullptr : found->second.get();
}

std::unique_ptr<LightScene> FavoriteScenesStore::scene(const QString& identifier)
{
    const LightScene* stored = storedScene(identifier);
    return stored ? stored->copy() : nullptr;
}

LightScene* FavoriteScenesStore::storedScene(const QString& identifier)
{
    loadScenesIfNeeded();
    // indexOf() gives -1 for an unknown id, which the overload above turns into null.
    return storedScene(static_cast<int>(m_identifiers->indexOf(identifier)));
}

// Only the id counts: an edited copy still finds the favourite it came from.
std::optional<int> FavoriteScenesStore::index(const LightScene& scene)
{
    loadScenesIfNeeded();
    const auto position = m_identifiers->indexOf(scene.id());
    return position < 0 ? std::nullopt : std::optional<int>(static_cast<int>(position));
}

bool FavoriteScenesStore::remove(const LightScene& scene, LightDevice* light)
{
    const std::optional<int> position = index(scene);
    return position ? removeScene(*position, light) : false;
}

bool FavoriteScenesStore::removeScene(int index, LightDevice* light)
{
    loadScenesIfNeeded();
    if (index < 0 || index >= m_identifiers->size()) {
        saveScenes();
        return false;
    }
    // A copy, not a reference, because the id is still needed after removeAt() has taken it out of
    // the list.
    const QString identifier = m_identifiers->at(index);
    if (light) {
        // The light is switched while the list still holds the removed id, which is why give() has
        // to skip it.
        give(*light, identifier);
    }
    m_identifiers->removeAt(index);
    m_scenes.erase(identifier);
    didChange();
    saveScenes();
    return true;
}

// Acts only when the light is playing the removed scene. With favourites A, B, C, removing A while
// it plays moves the light to B, and removing C while it plays moves it to A; removing B while A
// plays changes nothing on the light.
void FavoriteScenesStore::give(LightDevice& light, const QString& removedIdentifier)
{
    const LightValues* values = light.currentLightValues();
    if (!values || !values->scene() || values->scene()->id() != removedIdentifier) {
        return;
    }
    // The light must not go on playing a scene that is no favourite any more: it plays the first one that stays.
    for (const QString& identifier : *m_identifiers) {
        if (identifier != removedIdentifier) {
            // at() relies on each listed id having a scene in the map; an id without one would
            // throw here.
            light.setScene(m_scenes.at(identifier)->copy());
            return;
        }
    }
    // Reached only when no other favourite remains. Lights other than strips are left as they are.
    if (auto* strip = qobject_cast<StranoDevice*>(&light)) {
        strip->ensureColorMode(std::nullopt);
    }
}

void FavoriteScenesStore::moveScene(int from, int to)
{
    if (from == to) {
        return;
    }
    loadScenesIfNeeded();
    const auto count = m_identifiers->size();
    if (from >= 0 && from < count && to >= 0 && to < count) {
        // The scenes in between shift by one: moving 0 to 2 in A, B, C gives B, C, A. The map has
        // no order and needs no change.
        m_identifiers->move(from, to);
        didChange();
    }
    saveScenes();
}

// True means that the scene was acceptable, not that a favourite changed: an id that is not in the
// list also gives true and leaves the store as it was.
bool FavoriteScenesStore::replaceStored(const LightScene& scene)
{
    if (!canImport(scene)) {
        return false;
    }
    if (LightScene* stored = storedScene(scene.id())) {
        std::unique_ptr<LightScene> content = scene.copy();
        // The name must be taken before the assignment below, which destroys the scene that stored
        // points to.
        content->setName(stored->name());
        m_scenes[scene.id()] = std::move(content);
    }
    return true;
}

// Posts no change notification; saveOrAppend() adds one itself after calling this.
void FavoriteScenesStore::save(const LightScene& scene)
{
    if (replaceStored(scene)) {
        saveScenes();
    }
}

// An unchanged name counts as success but is neither written nor announced. False is left for an
// unknown id.
bool FavoriteScenesStore::rename(const QString& identifier, const QString& name)
{
    LightScene* stored = storedScene(identifier);
    if (stored == nullptr) {
        return false;
    }
    if (stored->name() != name) {
        stored->setName(name);
        didChange();
        saveScenes();
    }
    return true;
}

void FavoriteScenesStore::keep(const LightScene& scene)
{
    // replaceStored() stands on the left so that it runs each time. With the operands swapped, a
    // flag already set would short-circuit the expression and the second change of a quick run
    // would be lost. A refused scene does not clear the flag.
    m_keptUnwritten = replaceStored(scene) || m_keptUnwritten;
}

void FavoriteScenesStore::writeKept()
{
    if (m_keptUnwritten) {
        // saveScenes() clears the flag, so a second call without a new change writes nothing.
        saveScenes();
    }
}

// A scene whose id is already listed moves to the end: appending A to A, B gives B, A. Unlike
// save(), this takes over the incoming scene's own name.
void FavoriteScenesStore::append(const LightScene& scene)
{
    if (!canImport(scene)) {
        return;
    }
    loadScenesIfNeeded();
    // Without this, store() would find the id in the list and leave it at its old position.
    m_identifiers->removeAll(scene.id());
    store(scene.copy());
    didChange();
    saveScenes();
}

// Chooses between append() for a new id and save() for a known one, and returns true only when one
// of them took the scene. Both check canImport() again, but they report no refusal, so the check
// is made here first to get the answer.
bool FavoriteScenesStore::saveOrAppend(const LightScene& scene)
{
    if (scene.id().isEmpty()) {
        logError(QStringLiteral("saveOrAppend(_:): empty identifier in scene, can not save"));
        return false;
    }
    loadScenesIfNeeded();
    // A refused scene is not stored, and the caller hears so.
    if (!canImport(scene)) {
        return false;
    }
    if (!m_identifiers->contains(scene.id())) {
        append(scene);
        return true;
    }
    const LightScene* stored = storedScene(scene.id());
    if (!stored || stored->isEqual(scene, true)) {
        return false;
    }
    // The favourite keeps its stored name here, even when the incoming scene carries another one.
    save(scene);
    didChange();
    return true;
}

std::unique_ptr<LightScene> FavoriteScenesStore::createNewScene()
{
    SceneElement::List elements;
    if (std::unique_ptr<SceneElement> element = SceneElement::fromColor(ColourHelpers::velbrinBlue())) {
        elements.push_back(std::move(element));
    }
    // A fresh id keeps the new scene from replacing an existing favourite in append().
    const LightScene scene(newIdentifier(), QString(), std::move(elements));
    append(scene);
    // Read back from the store rather than returned directly: if append() refused the scene, the
    // lookup finds nothing and the caller gets null.
    return this->scene(scene.id());
}

// The scene gets an id of its own, so one script can stand behind several favourites. The scenes
// added by addJavascriptSceneIfMissing() use the script identifier as their id instead. An
// identifier that the catalogue does not list gives null.
std::unique_ptr<LightScene> FavoriteScenesStore::createNewJavacsriptScene(const QString& scriptIdentifier)
{
    for (const SceneInfo& script : m_scripts.availableScenes()) {
        if (script.identifier == scriptIdentifier) {
            const LightScene scene(newIdentifier(), script.name, sceneParametersForIdentifier(scriptIdentifier));
            append(scene);
            return this->scene(scene.id());
        }
    }
    return nullptr;
}

// A script store has no default scenes, so the answer there is false for any scene.
bool FavoriteScenesStore::canReset(const LightScene& scene)
{
    const auto& defaults = defaultLightScenes();
    return std::any_of(defaults.begin(), defaults.end(), [&scene](const std::unique_ptr<LightScene>& candidate) {
        return candidate->id() == scene.id();
    });
}

bool FavoriteScenesStore::reset(LightScene& scene)
{
    const auto& defaults = defaultLightScenes();
    const auto found = std::find_if(defaults.begin(), defaults.end(),
                                    [&scene](const std::unique_ptr<LightScene>& c) { return c->id() == scene.id(); });
    if (found == defaults.end()) {
        return false;
    }
    const LightScene& original = **found;
    // The caller's object is changed in place, so an editor showing it sees the default at once.
    // This happens even when the scene is no longer a favourite; the list is then written
    // unchanged.
    scene.update(original);
    // The favourite itself returns to its default too, and is written: the reset must outlive the program.
    if (LightScene* stored = storedScene(original.id())) {
        stored->update(original);
    }
    didChange();
    saveScenes();
    return true;
}

// The optional id list doubles as the loaded flag: once it has a value, even an empty one, later
// calls return at once. Stored text wins over the defaults, so a stored "[]" stays an empty list
// and removed favourites do not come back. Only a missing key or text that is no JSON array leads
// to seeding.
void FavoriteScenesStore::loadScenesIfNeeded()
{
    if (m_identifiers) {
        return;
    }
    const QString key = DefaultsKeys::favoriteScenesKey(m_device);
    if (m_defaults.contains(key)) {
        if (std::optional<std::vector<std::unique_ptr<LightScene>>> stored =
                decodeStoredScenes(m_defaults.stringValue(key))) {
            // setScenes() has to run first, since adding scripts needs the id list to exist.
            setScenes(std::move(*stored));
            addNewlyAvailableJavascriptScenes();
            return;
        }
    }
    // The seeds live only in memory until some change saves the list. They are copies, so that
    // editing a favourite leaves the default intact for reset(). For a script store this list
    // stays empty and the installed scripts fill it below.
    std::vector<std::unique_ptr<LightScene>> seeded;
    for (const std::unique_ptr<LightScene>& scene : defaultLightScenes()) {
        seeded.push_back(scene->copy());
    }
    setScenes(std::move(seeded));
    addMissingJavascriptScenes();
}

// Nothing means that the text as a whole is unusable and the caller seeds instead. An array yields
// whatever scenes could be read, possibly none, and that result is used as it is.
std::optional<std::vector<std::unique_ptr<LightScene>>> FavoriteScenesStore::decodeStoredScenes(const QString& text)
{
    QString error;
    const std::optional<Json> json = JsonCoding::parse(text.toUtf8(), &error);
    if (!json || !json->is_array()) {
        logError(QStringLiteral("could not read the favourite scenes of %1: %2")
                     .arg(m_device, json ? QStringLiteral("not a list") : error));
        m_unreadableText = text;
        return std::nullopt;
    }
    // One broken scene must not cost the light its other favourites.
    std::vector<std::unique_ptr<LightScene>> scenes;
    for (const Json& element : *json) {
        Decoded<LightScene> scene = LightScene::fromJson(element);
        if (!scene) {
            logError(
                QStringLiteral("skipped a favourite scene of %1 that does not read: %2").arg(m_device, scene.error()));
            // The complete text is remembered, not just the broken element, because the next save
            // drops the skipped scene from the list.
            m_unreadableText = text;
            continue;
        }
        scenes.push_back(scene.take());
    }
    return scenes;
}

void FavoriteScenesStore::setScenes(std::vector<std::unique_ptr<LightScene>> scenes)
{
    m_identifiers.emplace();
    m_scenes.clear();
    // Repeated ids merge in store(): for A, B and a second A, the order becomes A, B and the later
    // A supplies the content.
    for (std::unique_ptr<LightScene>& scene : scenes) {
        store(std::move(scene));
    }
}

// Keeps list and map in step: a new id goes to the end of the list, a known one keeps its position
// and only its scene is replaced.
void FavoriteScenesStore::store(std::unique_ptr<LightScene> scene)
{
    // Copied out first, because the scene is moved into the map below.
    const QString identifier = scene->id();
    if (!m_identifiers->contains(identifier)) {
        m_identifiers->append(identifier);
    }
    m_scenes[identifier] = std::move(scene);
}

void FavoriteScenesStore::saveScenes()
{
    // Before the first load there is nothing to write, and going on would dereference an empty
    // optional.
    if (!m_identifiers) {
        return;
    }
    Json list = Json::array();
    // The whole array is built before anything is written, so a scene that cannot be encoded ends
    // the program with the stored favourites still untouched.
    for (const QString& identifier : *m_identifiers) {
        const auto found = m_scenes.find(identifier);
        if (found == m_scenes.end()) {
            qFatal("could not find scene for identifier %s", qPrintable(identifier));
        }
        std::optional<Json> json = found->second->toJson();
        if (!json) {
            qFatal("could not encode scene JSON");
        }
        list.push_back(std::move(*json));
    }
    // Must come before the main key is overwritten, which until then holds the only stored copy of
    // that text. The reset keeps later saves from writing it again.
    if (m_unreadableText) {
        const QString aside = DefaultsKeys::unreadableFavoriteScenesKey(m_device);
        m_defaults.setValue(aside, *m_unreadableText);
        logError(QStringLiteral("kept the favourite scenes that did not read under %1").arg(aside));
        m_unreadableText.reset();
    }
    m_defaults.setValue(DefaultsKeys::favoriteScenesKey(m_device), QString::fromUtf8(JsonCoding::dump(list)));
    m_defaults.sync();
    m_keptUnwritten = false;
}

void FavoriteScenesStore::addMissingJavascriptScenes()
{
    if (!m_useJavascriptScenes) {
        return;
    }
    for (const SceneInfo& script : m_scripts.availableScenes()) {
        addJavascriptSceneIfMissing(script);
    }
}

bool FavoriteScenesStore::canImport(const LightScene& scene) const
{
    // Equal flags mean the wrong kind: a classic scene in a script store compares true with true,
    // a script scene in a classic store false with false. Both are refused.
    if (scene.isLegacyScene() == m_useJavascriptScenes) {
        logError(QStringLiteral("Can not mix legacy and JS scenes"));
        return false;
    }
    if (!m_useJavascriptScenes) {
        if (scene.isEmpty()) {
            logError(QStringLiteral("Too few legacy scene elements: %1").arg(scene.count()));
            return false;
        }
        return true;
    }
    // Scene parameters may be absent; that and parameters without a script identifier end in the
    // same refusal.
    const std::optional<QString> script = scene.sceneParameters() ? sceneID(*scene.sceneParameters()) : std::nullopt;
    if (!script) {
        logError(QStringLiteral("canImport(scene:): no JS scene identifier in scene %1").arg(scene.name()));
        return false;
    }
    if (!m_scripts.sceneIdentifiers().contains(*script)) {
        logError(QStringLiteral("canImport(scene:): can not add scene with unknown JS identifier %1").arg(*script));
        return false;
    }
    return true;
}

// Offers each script once. A script already in the offered list is passed over even when its
// favourite is gone, so a scene the user removed does not return. A script installed since the
// last load is in neither list: it is stored as a favourite and its identifier joins the offered
// ones.
void FavoriteScenesStore::addNewlyAvailableJavascriptScenes()
{
    if (!m_useJavascriptScenes) {
        return;
    }
    const QString offeredKey = DefaultsKeys::loadedDefaultScenesKey(m_device);
    // When no usable record exists, the built-in scripts count as offered and only the others are
    // added.
    QStringList offered = FavoritesStorage::storedTexts(m_defaults, offeredKey).value_or(builtInScriptIdentifiers());
    bool added = false;
    for (const SceneInfo& script : m_scripts.availableScenes()) {
        if (!offered.contains(script.identifier)) {
            addJavascriptSceneIfMissing(script);
            offered.append(script.identifier);
            added = true;
        }
    }
    if (!added) {
        return;
    }
    // The list first: a script marked as offered must already be among the favourites, or a crash in between
    // would lose it for good.
    saveScenes();
    m_defaults.setValue(offeredKey, offered);
    m_defaults.sync();
}

// The script identifier serves as the scene id, which is what makes the check for an existing
// favourite work. Nothing is written or announced here; that is left to the caller.
void FavoriteScenesStore::addJavascriptSceneIfMissing(const SceneInfo& script)
{
    if (m_identifiers->contains(script.identifier)) {
        return;
    }
    store(
        std::make_unique<LightScene>(script.identifier, script.name, sceneParametersForIdentifier(script.identifier)));
}

void FavoriteScenesStore::didChange()
{
    FavoritesStorage::postDidChange(m_notificationCenter, m_device);
}
