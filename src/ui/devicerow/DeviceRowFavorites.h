#pragma once

#include "devices/light/LightDevice.h"
#include "platform/NotificationCenter.h"
#include "ui/devicerow/DeviceSettingsTab.h"
#include "ui/favorites/FavoriteButtonDelegate.h"
#include "ui/presentation/DeletionConfirmations.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>
#include <optional>

class FavoriteButton;
class FavoriteColorsManager;
class FavoriteScenesManager;
class LightSceneControl;
class QBoxLayout;
class QWidget;
class SceneArtwork;

// The favourite colours and favourite scenes of a light's row: two strips of round favourite buttons that apply a
// colour or play a scene on the light with a click, or a plain "Add Color…" / "Add Scene…" button that asks for the
// settings window when the light has no favourites of that kind. The favourites themselves belong to the light's
// stores; this class only shows them, applies them and asks the stores to delete them.
//
// A rebuild keeps the buttons in place: it reconfigures the ones the strip has, adds the missing ones at the end and
// removes the surplus from the end, so a button keeps its identity while the stores keep their order. A button's
// position in its strip is its favourite's position in the store. The strips follow the stores' change
// notification by themselves; the row rebuilds them when the light's values or scene change. Main thread only.
class DeviceRowFavorites final : public QObject, public FavoriteButtonDelegate {
    Q_OBJECT
    Q_INTERFACES(FavoriteButtonDelegate)
    Q_DISABLE_COPY_MOVE(DeviceRowFavorites)

public:
    // At most this many favourite scenes are shown, the first ones of the store's order.
    static constexpr int maximumShownScenes = 6;
    // The side of a favourite button, in pixels.
    static constexpr int favoriteButtonSide = 24;

    // The light, its scene control and the position of a favourite button among its strip's widgets.
    struct StranoFavoriteIndex {
        LightDevice* light;
        LightSceneControl* scenes;
        int index;
    };

    // The strips are filled through their box layouts (a horizontal one is made for a strip without a layout);
    // showScenes tells whether the row's light shows favourites at all. Script scenes draw through the artwork,
    // which must outlive this object (none: their rings stay empty).
    DeviceRowFavorites(QWidget& favoriteColorsStackView, QWidget& favoriteScenesStackView,
                       std::function<bool()> showScenes, NotificationCenter& notificationCenter,
                       DeletionConfirmations confirmations, SceneArtwork* sceneArtwork = nullptr,
                       QObject* parent = nullptr);
    ~DeviceRowFavorites() override;

    // Takes the light's favourite colours and, for a light with scenes, its favourite scenes; nothing drops both.
    // The strips are rebuilt by the next updateFavoriteColors() and updateFavoriteScenes().
    void setLight(LightDevice* light);
    LightDevice* light() const;
    FavoriteColorsManager* favoriteColorsManager() const { return m_favoriteColorsManager; }
    FavoriteScenesManager* favoriteScenesManager() const { return m_favoriteScenesManager; }
    QPushButton* emptyFavoriteColorsButton() const { return m_colorStrip.emptyButton; }
    QPushButton* emptyFavoriteScenesButton() const { return m_sceneStrip.emptyButton; }

    // Rebuild a strip from its store; nothing unless favourites are shown and the store exists.
    void updateFavoriteColors();
    void updateFavoriteScenes();

    // The widgets of a strip, in their order there.
    static QList<QWidget*> arrangedSubviews(const QWidget& strip);
    // The row's light when it is a strip light, and the sender's position in the strip; nothing otherwise.
    std::optional<StranoFavoriteIndex> stranoFavoriteIndex(const QWidget* sender, const QWidget& strip) const;

    // A colour button's menu offers its items while the light has more than one favourite scene; a scene
    // button's always. The row's own buttons carry no menu, so this only matters to whoever gives them one.
    bool shouldEnableMenuForColorButton(FavoriteButton* button) override;
    bool shouldEnableMenuForSceneButton(FavoriteButton* button) override;

public slots:
    // Apply the sender's favourite to the light, rebuild both strips and announce it.
    void favoriteColorButtonAction(FavoriteButton* sender);
    void favoriteSceneButtonAction(FavoriteButton* sender);
    // The empty strips' buttons and the colour Edit ask for the settings window on the tab where favourites are
    // made.
    void favoriteColorMoreButtonAction();
    void favoriteSceneMoreButtonAction();
    void favoriteColorEditMenuAction(FavoriteButton* sender);
    // Plays the sender's scene, then asks for the scenes tab.
    void favoriteSceneEditMenuAction(FavoriteButton* sender);
    // Delete the sender's favourite once the user confirms.
    void favoriteColorDeleteMenuAction(FavoriteButton* sender);
    void favoriteSceneDeleteMenuAction(FavoriteButton* sender);

signals:
    // The settings window of the light is wanted, on the tab (no firmware update is started from here).
    void deviceSettingsRequested(DeviceSettingsTab tab, bool startFirmwareUpdate);

private:
    using ButtonAction = void (DeviceRowFavorites::*)(FavoriteButton*);
    using MoreAction = void (DeviceRowFavorites::*)();

    struct Strip {
        QWidget& view;
        QBoxLayout* layout;
        // The "Add …" button while the strip shows no favourite.
        QPointer<QPushButton> emptyButton;
    };

    // What a strip shows while it has no favourite.
    struct EmptyButton {
        QString title;
        QString accessibleName;
        MoreAction action;
    };

    static QBoxLayout* boxLayout(QWidget& strip);
    // The strip's favourite buttons made exactly count: reused in place, missing ones appended, surplus removed; with
    // none, the empty button.
    QList<FavoriteButton*> layFavorites(Strip& strip, int count, ButtonAction action, const EmptyButton& empty);
    void showEmptyButton(Strip& strip, const EmptyButton& empty);
    // Names a favourite after its place and light and marks it selected or not.
    void presentFavorite(FavoriteButton* button, const QString& accessibleName, bool selected);
    static void removeFromStrip(Strip& strip, QWidget* view);
    // Where the sender stands in the strip, provided favourites are shown.
    std::optional<StranoFavoriteIndex> favoriteIndex(FavoriteButton* sender, const Strip& strip) const;
    // A scene button's favourite as the store holds it now, and where the button stands.
    struct FavoriteScene {
        StranoFavoriteIndex found;
        std::unique_ptr<LightScene> scene;
    };
    // Nothing while favourites are hidden, without a scene store or where the store holds no readable scene.
    std::optional<FavoriteScene> favoriteScene(FavoriteButton* sender) const;
    void updateFavorites();
    // The buttons' accessible names say whose favourites they are, so that a screen reader tells the rows apart.
    QString lightName() const;
    void favoritesDidChange(const NotificationCenter::Notification& notification);

    Strip m_colorStrip;
    Strip m_sceneStrip;
    std::function<bool()> m_showScenes;
    NotificationCenter& m_notificationCenter;
    DeletionConfirmations m_confirmations;
    SceneArtwork* m_sceneArtwork;
    QPointer<LightDevice> m_light;
    // Shared per light by the stores' registry, which outlives the rows.
    FavoriteColorsManager* m_favoriteColorsManager = nullptr;
    FavoriteScenesManager* m_favoriteScenesManager = nullptr;
};
