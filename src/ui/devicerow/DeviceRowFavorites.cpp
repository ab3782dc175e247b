/*
 * Turns the light's two favourites stores into rows of buttons and turns clicks and menu choices
 * on them back into store lookups. Nothing links a button to its favourite except its position: an
 * update lays out one button for each favourite shown, in store order, and an action looks up the
 * sender's position and reads the store again at that index. So setLight() has to come before the
 * updates, and a strip must be rebuilt after its store changes. Applying a favourite goes through
 * the light's scene control, then rebuilds both strips and posts a notification.
 */
#include "ui/devicerow/DeviceRowFavorites.h"

#include "devices/light/FavoriteColorsManager.h"
#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightSceneControl.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/colour/ColourHelpers.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "scenes/favorites/FavoritesStorage.h"
#include "ui/favorites/FavoriteButton.h"
#include "ui/kit/InterfaceNotifications.h"
#include "ui/kit/ModalSession.h"

#include <QBoxLayout>
#include <QPushButton>

#include <algorithm>

// The strips' layouts are found or made while the members are initialised, so both strips can be
// filled as soon as the constructor ends. The observer is registered last, when every member its
// handler reads is set.
DeviceRowFavorites::DeviceRowFavorites(QWidget& favoriteColorsStackView, QWidget& favoriteScenesStackView,
                                       std::function<bool()> showScenes, NotificationCenter& notificationCenter,
                                       DeletionConfirmations confirmations, SceneArtwork* sceneArtwork, QObject* parent)
    : QObject(parent), m_colorStrip{favoriteColorsStackView, boxLayout(favoriteColorsStackView), {}},
      m_sceneStrip{favoriteScenesStackView, boxLayout(favoriteScenesStackView), {}},
      m_showScenes(std::move(showScenes)), m_notificationCenter(notificationCenter), m_confirmations(confirmations),
      m_sceneArtwork(sceneArtwork)
{
    // Both stores announce their changes under this one name, with the light's serial number.
    m_notificationCenter.addObserver(FavoritesStorage::favoritesDidChange, nullptr, this,
                                     [this](const NotificationCenter::Notification& n) { favoritesDidChange(n); });
}

DeviceRowFavorites::~DeviceRowFavorites() = default;

QBoxLayout* DeviceRowFavorites::boxLayout(QWidget& strip)
{
    if (auto* layout = qobject_cast<QBoxLayout*>(strip.layout())) {
        return layout;
    }
    // A widget takes only one layout, so a strip that already has one of another kind, such as a
    // grid, cannot be given a row. The program stops here instead of going on without a usable
    // layout.
    if (strip.layout() != nullptr) {
        qFatal("a favourites strip must be laid out in a row");
    }
    // Constructed with the strip as parent, the layout is installed on it and owned by it. The
    // margins are set to zero because a new layout otherwise takes the style's margins.
    auto* layout = new QHBoxLayout(&strip);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Both stores are dropped before the new light is looked at, so no light, or one without scenes,
// cannot leave the previous light's store behind. The buttons on screen stay as they are: without
// a store an update returns early and does not clear them.
void DeviceRowFavorites::setLight(LightDevice* light)
{
    m_light = light;
    m_favoriteColorsManager = nullptr;
    m_favoriteScenesManager = nullptr;
    if (light == nullptr) {
        return;
    }
    m_favoriteColorsManager = FavoriteColorsManager::manager(light);
    if (light->supportsScenes()) {
        m_favoriteScenesManager = FavoriteScenesManager::manager(light);
    }
}

LightDevice* DeviceRowFavorites::light() const
{
    return m_light;
}

QString DeviceRowFavorites::lightName() const
{
    return m_light ? m_light->name() : QString();
}

void DeviceRowFavorites::updateFavoriteColors()
{
    // Returning here leaves the strip's present buttons untouched; an empty store is different, as
    // it goes on to layFavorites() with a count of 0 and gets the "Add" button.
    if (!m_showScenes() || m_favoriteColorsManager == nullptr) {
        return;
    }
    FavoriteColorsManager& store = *m_favoriteColorsManager;
    store.loadColorsIfNeeded();
    const int count = store.colorsCount();
    const QList<FavoriteButton*> buttons = layFavorites(
        m_colorStrip, count, &DeviceRowFavorites::favoriteColorButtonAction,
        {tr("Add Color…", "No favorite color button"),
         tr("Add a favourite colour to %1", "accessible name of a row's Add Color button").arg(lightName()),
         &DeviceRowFavorites::favoriteColorMoreButtonAction});
    // White light selects no colour: its hue and saturation are left over from before.
    const LightValues* values = m_light ? m_light->currentLightValues() : nullptr;
    const std::optional<QColor> current =
        values && !values->temperatureBased() ? values->hueSaturationBasedColor(true) : std::nullopt;
    for (int i = 0; i < count; ++i) {
        const std::optional<QColor> colour = store.color(i);
        FavoriteButton* button = buttons.at(i);
        button->appearance().setColor(colour);
        button->appearance().setLightScene(nullptr);
        button->setToolTip(QString());
        // Positions are spoken from 1, so index 0 is "Favourite colour 1". The number is filled in
        // before the name, so that a light name that itself contains a marker such as %1 is not
        // substituted.
        presentFavorite(
            button,
            tr("Favourite colour %1 of %2", "accessible name of a row's favourite colour").arg(i + 1).arg(lightName()),
            colour && ColourHelpers::isSimilarTo(*colour, current));
    }
}

void DeviceRowFavorites::updateFavoriteScenes()
{
    if (!m_showScenes() || m_favoriteScenesManager == nullptr) {
        return;
    }
    FavoriteScenesManager& store = *m_favoriteScenesManager;
    store.loadScenesIfNeeded();
    // With 9 stored scenes, 6 buttons are laid out and the last 3 favourites have none. As the cut
    // is at the end, a button's position still equals its index in the store.
    const int count = std::min(store.scenesCount(), maximumShownScenes);
    const QList<FavoriteButton*> buttons =
        layFavorites(m_sceneStrip, count, &DeviceRowFavorites::favoriteSceneButtonAction,
                     {tr("Add Scene…", "No favorite scene button"),
                      tr("Add a favourite scene to %1", "accessible name of a row's Add Scene button").arg(lightName()),
                      &DeviceRowFavorites::favoriteSceneMoreButtonAction});
    const LightValues* values = m_light ? m_light->currentLightValues() : nullptr;
    const LightScene* playing = values ? values->scene() : nullptr;
    for (int j = 0; j < count; ++j) {
        // A position without a readable scene keeps a blank button, so that the buttons after it stay at their
        // favourites' positions.
        const std::unique_ptr<LightScene> scene = store.scene(j);
        FavoriteButton* button = buttons.at(j);
        button->appearance().setColor(std::nullopt);
        button->appearance().setLightScene(scene.get());
        QString toolTip;
        if (scene) {
            toolTip =
                scene->name().isEmpty() ? tr("Untitled Scene", "placeholder for the names of scenes") : scene->name();
        }
        button->setToolTip(toolTip);
        // The playing scene is matched by id, as store.scene() hands out an object of its own and
        // pointers could not be compared.
        presentFavorite(
            button,
            tr("Favourite scene %1 of %2", "accessible name of a row's favourite scene").arg(j + 1).arg(lightName()),
            scene && playing && playing->id() == scene->id());
    }
}

// Returns exactly count buttons, in strip order, so the callers can index the result with their
// favourite's index. The action is connected only when a button is made; a reused button keeps its
// first one, so a strip must be given the same action on every call.
QList<FavoriteButton*> DeviceRowFavorites::layFavorites(Strip& strip, int count, ButtonAction action,
                                                        const EmptyButton& empty)
{
    // The "Add" button has to leave before favourites are appended: positions count every widget
    // in the layout, so it would push the first favourite to index 1.
    if (count > 0 && strip.emptyButton) {
        removeFromStrip(strip, strip.emptyButton);
        // Deletion comes later, so the pointer would still be set for a while. Cleared now, it
        // lets a strip that soon becomes empty again get a new button instead of the hidden one
        // awaiting deletion.
        strip.emptyButton.clear();
    }
    QList<FavoriteButton*> snapshot;
    for (QWidget* view : arrangedSubviews(strip.view)) {
        if (auto* button = qobject_cast<FavoriteButton*>(view)) {
            snapshot.append(button);
        }
    }
    // With 3 buttons and a count of 5, all 3 are kept and the loop adds 2; with 5 buttons and a
    // count of 3, the first 3 are kept and those at 3 and 4 are removed below.
    QList<FavoriteButton*> buttons = snapshot.mid(0, count);
    while (buttons.size() < count) {
        auto* button = new FavoriteButton(&strip.view);
        button->setFixedSize(favoriteButtonSide, favoriteButtonSide);
        button->appearance().setSceneArtwork(m_sceneArtwork);
        connect(button, &QPushButton::clicked, this, [this, button, action] { (this->*action)(button); });
        strip.layout->addWidget(button);
        buttons.append(button);
    }
    // Also when the store has become empty: a deleted favourite never stays in the strip.
    for (qsizetype i = count; i < snapshot.size(); ++i) {
        removeFromStrip(strip, snapshot.at(i));
    }
    if (count == 0) {
        showEmptyButton(strip, empty);
    }
    return buttons;
}

void DeviceRowFavorites::showEmptyButton(Strip& strip, const EmptyButton& empty)
{
    if (!strip.emptyButton) {
        auto* button = new QPushButton(empty.title, &strip.view);
        button->setFlat(true);
        connect(button, &QPushButton::clicked, this, empty.action);
        strip.layout->addWidget(button);
        strip.emptyButton = button;
    }
    // Afresh each time: the light may have been renamed since the button was made.
    strip.emptyButton->setAccessibleName(empty.accessibleName);
}

void DeviceRowFavorites::presentFavorite(FavoriteButton* button, const QString& accessibleName, bool selected)
{
    button->setAccessibleName(accessibleName);
    button->setDelegate(this);
    button->appearance().setSelected(selected);
    button->appearance().setShowHoverDeleteButton(false);
    button->update();
}

void DeviceRowFavorites::removeFromStrip(Strip& strip, QWidget* view)
{
    // Leaving the layout takes the button out of the position count at once, but it remains a
    // visible child of the strip until it is deleted, hence the hiding.
    strip.layout->removeWidget(view);
    view->hide();
    // Later: the button may be the one whose click, menu or deletion question got us here.
    ModalSession::deleteLater(view);
}

// Spacers and nested layouts in the strip have no widget and are skipped, so an index into this
// list can be lower than the item's index in the layout.
QList<QWidget*> DeviceRowFavorites::arrangedSubviews(const QWidget& strip)
{
    QList<QWidget*> views;
    if (QLayout* layout = strip.layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* view = layout->itemAt(i)->widget()) {
                views.append(view);
            }
        }
    }
    return views;
}

std::optional<DeviceRowFavorites::StranoFavoriteIndex>
DeviceRowFavorites::stranoFavoriteIndex(const QWidget* sender, const QWidget& strip) const
{
    LightSceneControl* scenes = m_light ? m_light->sceneControl() : nullptr;
    if (scenes == nullptr || sender == nullptr) {
        return std::nullopt;
    }
    const qsizetype index = arrangedSubviews(strip).indexOf(sender);
    // A button already taken out of the strip but not yet deleted ends up here, so a late click on
    // it applies nothing.
    if (index < 0) {
        return std::nullopt;
    }
    return StranoFavoriteIndex{m_light.data(), scenes, static_cast<int>(index)};
}

std::optional<DeviceRowFavorites::StranoFavoriteIndex> DeviceRowFavorites::favoriteIndex(FavoriteButton* sender,
                                                                                         const Strip& strip) const
{
    if (!m_showScenes()) {
        return std::nullopt;
    }
    return stranoFavoriteIndex(sender, strip.view);
}

void DeviceRowFavorites::updateFavorites()
{
    updateFavoriteColors();
    updateFavoriteScenes();
}

void DeviceRowFavorites::favoriteColorButtonAction(FavoriteButton* sender)
{
    const std::optional<StranoFavoriteIndex> found = favoriteIndex(sender, m_colorStrip);
    if (!found || m_favoriteColorsManager == nullptr) {
        return;
    }
    const std::optional<QColor> colour = m_favoriteColorsManager->color(found->index);
    if (!colour) {
        return;
    }
    // Leaving a scene also lets the strip upload again, should the scene editor have held it back.
    found->scenes->ensureColorMode(colour);
    // The colour is set after the scene control has switched to colour mode, and the strips are
    // rebuilt after both, so that the selection mark is worked out from the light's new values.
    found->light->setHueSaturationBasedColor(*colour, true);
    updateFavorites();
    m_notificationCenter.post(InterfaceNotifications::favoriteColorDidChange, found->light);
}

// Reads the scene from the store at the moment of the action, not from what the button was last
// drawn with. The caller owns the returned scene.
std::optional<DeviceRowFavorites::FavoriteScene> DeviceRowFavorites::favoriteScene(FavoriteButton* sender) const
{
    const std::optional<StranoFavoriteIndex> found = favoriteIndex(sender, m_sceneStrip);
    if (!found || m_favoriteScenesManager == nullptr) {
        return std::nullopt;
    }
    std::unique_ptr<LightScene> scene = m_favoriteScenesManager->scene(found->index);
    if (!scene) {
        return std::nullopt;
    }
    return FavoriteScene{*found, std::move(scene)};
}

void DeviceRowFavorites::favoriteSceneButtonAction(FavoriteButton* sender)
{
    std::optional<FavoriteScene> favorite = favoriteScene(sender);
    if (!favorite) {
        return;
    }
    // The scene is handed over here, so only the light in the found position is used afterwards.
    favorite->found.scenes->ensureSceneMode(std::move(favorite->scene));
    updateFavorites();
    m_notificationCenter.post(InterfaceNotifications::favoriteSceneDidChange, favorite->found.light);
}

void DeviceRowFavorites::favoriteColorMoreButtonAction()
{
    emit deviceSettingsRequested(DeviceSettingsTab::Colors, false);
}

void DeviceRowFavorites::favoriteSceneMoreButtonAction()
{
    emit deviceSettingsRequested(DeviceSettingsTab::Scenes, false);
}

void DeviceRowFavorites::favoriteColorEditMenuAction(FavoriteButton* /*sender*/)
{
    favoriteColorMoreButtonAction();
}

void DeviceRowFavorites::favoriteSceneEditMenuAction(FavoriteButton* sender)
{
    // Only the button's position is checked, not its scene: a blank button plays nothing in the
    // next call, yet still opens the scenes tab. A sender outside the strip, or hidden favourites,
    // do neither.
    if (!favoriteIndex(sender, m_sceneStrip)) {
        return;
    }
    favoriteSceneButtonAction(sender);
    emit deviceSettingsRequested(DeviceSettingsTab::Scenes, false);
}

void DeviceRowFavorites::favoriteColorDeleteMenuAction(FavoriteButton* sender)
{
    const std::optional<StranoFavoriteIndex> found = favoriteIndex(sender, m_colorStrip);
    // The position is looked up first, so the user is not asked about a button that no longer
    // stands for a favourite.
    if (!found || !m_confirmations.confirmColorDeletion(false)) {
        return;
    }
    // The alert ran a modal loop: the row may have been given another light or none meanwhile.
    if (m_favoriteColorsManager == nullptr || m_light != found->light) {
        return;
    }
    m_favoriteColorsManager->removeColor(found->index);
    updateFavoriteColors();
}

void DeviceRowFavorites::favoriteSceneDeleteMenuAction(FavoriteButton* sender)
{
    // The question needs the scene itself, so a blank button, whose scene cannot be read, ends
    // here without asking and its favourite stays.
    const std::optional<FavoriteScene> favorite = favoriteScene(sender);
    if (!favorite || !m_confirmations.confirmSceneDeletion(*favorite->scene)) {
        return;
    }
    const StranoFavoriteIndex& found = favorite->found;
    if (m_favoriteScenesManager == nullptr || m_light != found.light) {
        return;
    }
    m_favoriteScenesManager->removeScene(found.index, found.light);
    updateFavoriteScenes();
}

bool DeviceRowFavorites::shouldEnableMenuForColorButton(FavoriteButton* /*button*/)
{
    return m_favoriteScenesManager != nullptr && m_favoriteScenesManager->scenesCount() > 1;
}

bool DeviceRowFavorites::shouldEnableMenuForSceneButton(FavoriteButton* /*button*/)
{
    return true;
}

// Rows of other lights hear the same notification, so the serial number decides whether this one
// is meant. Both strips are rebuilt because the colour and scene stores share the notification's
// name. Without a light or its accessory info there is nothing to compare and the change is
// ignored.
void DeviceRowFavorites::favoritesDidChange(const NotificationCenter::Notification& notification)
{
    const AccessoryInfo* info = m_light ? m_light->currentAccessoryInfo() : nullptr;
    if (info == nullptr ||
        notification.userInfo.value(FavoritesStorage::serialNumberKey) != QVariant(info->serialNumber())) {
        return;
    }
    updateFavorites();
}
