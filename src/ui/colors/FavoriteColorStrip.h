#pragma once

#include "platform/NotificationCenter.h"
#include "ui/favorites/FavoriteCollectionView.h"
#include "ui/presentation/DeletionConfirmations.h"

#include <QLatin1String>
#include <QWidget>

class ColorSelectionTarget;
class FavoriteActionView;
class FavoriteColorsManager;
class FavoritesScrollView;

// The light's favourite colours under the colour selection's picker: six round slots showing the favourites in the
// user's order (a seventh and later are not shown), the first free slot an add button that stores the edited colour,
// the others empty circles. A click on a favourite applies it, with its brightness, to whatever the selection edits;
// its delete badge (or the Delete key) removes it once the user confirms; a favourite dragged onto another slot
// moves there. The favourite that matches the edited colour carries the selection ring.
//
// The favourites belong to the light's store, which the strip follows: every change of the light's favourites, from
// here or elsewhere, shows at once. Without a store every slot is blank and nothing can be done. Main thread only.
class FavoriteColorStrip final : public QWidget, private FavoriteCollectionView::DataSource {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FavoriteColorStrip)

public:
    static constexpr int numberOfSlots = 6;
    static constexpr int stripWidth = 202;
    static constexpr int itemSpacing = 2;
    // The dragged favourite's position travels under this type.
    static constexpr QLatin1String dragType{"com.trandel.Lumidock.favoriteColor.index"};

    // The target and the store outlive the strip; the confirmation asks before a favourite goes.
    FavoriteColorStrip(ColorSelectionTarget& target, DeletionConfirmations confirmations,
                       NotificationCenter& notificationCenter, QWidget* parent = nullptr);
    ~FavoriteColorStrip() override;

    FavoriteColorsManager* favoriteColorsManager() const { return m_favoriteColorsManager; }
    // The light's favourites, or none; the slots follow at once.
    void setFavoriteColorsManager(FavoriteColorsManager* manager);
    FavoritesScrollView* favoriteColorsScrollView() const { return m_scrollView; }
    FavoriteCollectionView* favoriteColorsCollectionView() const { return m_collectionView; }

    // Configures every slot afresh from the store and the edited colour.
    void reloadData();

    // The actions of the slots, each with the slot's view as sender.
    void favoriteColorButtonAction(FavoriteActionView* sender);
    void favoriteColorDeleteAction(FavoriteActionView* sender);
    void favoriteColorAddAction(FavoriteActionView* sender);

private:
    int numberOfItems() override { return numberOfSlots; }
    int numberOfFavorites() override;
    void configureItem(FavoriteActionView& view, int index) override;
    bool moveFavorite(int from, int to) override;

    void favoritesDidChange(const NotificationCenter::Notification& notification);

    ColorSelectionTarget& m_target;
    DeletionConfirmations m_confirmations;
    FavoriteColorsManager* m_favoriteColorsManager = nullptr;
    FavoritesScrollView* m_scrollView;
    FavoriteCollectionView* m_collectionView;
};
