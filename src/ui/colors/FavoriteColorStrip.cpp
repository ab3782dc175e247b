/*
 * Fills a fixed row of slots from a light's stored favourite colours and turns clicks, additions,
 * deletions and drags into calls on the store or the edited target. A reload makes the collection
 * view ask back through the data source methods for what the slots show. The favourite a slot
 * stands for is remembered in the slot's view as its colour index, which the click and delete
 * actions read again. The store may be null at any time, so the methods that use it test it first.
 */
#include "ui/colors/FavoriteColorStrip.h"

#include "devices/light/FavoriteColorsManager.h"
#include "foundation/colour/ColourHelpers.h"
#include "scenes/favorites/FavoritesStorage.h"
#include "ui/colors/ColorSelectionTarget.h"
#include "ui/favorites/FavoriteActionView.h"
#include "ui/favorites/FavoritesScrollView.h"

#include <QPointer>
#include <QVBoxLayout>

// Members are initialised in the header's order, so the store pointer is already null when the
// collection view receives this object as its data source.
FavoriteColorStrip::FavoriteColorStrip(ColorSelectionTarget& target, DeletionConfirmations confirmations,
                                       NotificationCenter& notificationCenter, QWidget* parent)
    : QWidget(parent), m_target(target), m_confirmations(confirmations), m_scrollView(new FavoritesScrollView(this)),
      m_collectionView(new FavoriteCollectionView(*this, dragType))
{
    m_scrollView->setDrawsOvalBackground(false);
    m_scrollView->setFavoritesView(m_collectionView);
    m_scrollView->setFixedSize(stripWidth, FavoriteCollectionView::itemSide);
    m_collectionView->setItemSpacing(itemSpacing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollView, 0, Qt::AlignHCenter);
    // The registration names no particular light; favoritesDidChange compares serial numbers
    // instead, so it stays valid when the store is exchanged.
    notificationCenter.addObserver(FavoritesStorage::favoritesDidChange, nullptr, this,
                                   [this](const NotificationCenter::Notification& n) { favoritesDidChange(n); });
    // No store is set yet, so this first load leaves the slots blank until
    // setFavoriteColorsManager runs.
    reloadData();
}

FavoriteColorStrip::~FavoriteColorStrip() = default;

void FavoriteColorStrip::setFavoriteColorsManager(FavoriteColorsManager* manager)
{
    m_favoriteColorsManager = manager;
    reloadData();
}

void FavoriteColorStrip::reloadData()
{
    m_collectionView->reloadData();
    m_collectionView->adjustSize();
}

void FavoriteColorStrip::favoritesDidChange(const NotificationCenter::Notification& notification)
{
    if (m_favoriteColorsManager != nullptr &&
        notification.userInfo.value(FavoritesStorage::serialNumberKey) == QVariant(m_favoriteColorsManager->device())) {
        reloadData();
    }
}

int FavoriteColorStrip::numberOfFavorites()
{
    // The store's own count, not cut to the slots: with eight favourites this gives 8 while
    // numberOfItems stays 6.
    return m_favoriteColorsManager != nullptr ? m_favoriteColorsManager->colorsCount() : 0;
}

void FavoriteColorStrip::configureItem(FavoriteActionView& view, int index)
{
    if (m_favoriteColorsManager == nullptr) {
        return;
    }
    const std::optional<QColor> colour = m_favoriteColorsManager->color(index);
    if (!colour) {
        // With three favourites, slots 0 to 2 show colours, slot 3 becomes the add button and
        // slots 4 and 5 stay empty circles. With six or more, no slot is left for adding.
        if (m_favoriteColorsManager->colorsCount() == index) {
            view.setAddAction([this](FavoriteActionView* sender) { favoriteColorAddAction(sender); });
        } else {
            view.appearance().setShowEmptyFavorite(true);
        }
        return;
    }
    view.appearance().setColor(colour);
    view.setColorIndex(index);
    view.setAction([this](FavoriteActionView* sender) { favoriteColorButtonAction(sender); });
    view.setDeleteAction([this](FavoriteActionView* sender) { favoriteColorDeleteAction(sender); });
    // The ring marks the favourite of the colour being edited, whichever colour that is.
    view.appearance().setSelected(ColourHelpers::isSimilarTo(*colour, m_target.hueSaturationBasedColor()));
    view.appearance().setShowHoverDeleteButton(true);
    view.setAccessibleName(
        tr("Favorite Color %1", "accessible name of a favourite colour of the colour selection").arg(index + 1));
}

void FavoriteColorStrip::favoriteColorButtonAction(FavoriteActionView* sender)
{
    if (m_favoriteColorsManager == nullptr || sender == nullptr) {
        return;
    }
    // The colour is read from the store at the click, not from the view, so an index that no
    // longer has a colour applies nothing.
    if (const std::optional<QColor> colour = m_favoriteColorsManager->color(static_cast<int>(sender->colorIndex()))) {
        // The light's observation shows the change, the ring included.
        m_target.setHueSaturationBasedColor(*colour, true);
    }
}

void FavoriteColorStrip::favoriteColorAddAction(FavoriteActionView*)
{
    const std::optional<QColor> colour = m_target.hueSaturationBasedColor();
    if (m_favoriteColorsManager == nullptr || !colour) {
        return;
    }
    m_favoriteColorsManager->append(*colour);
    reloadData();
}

void FavoriteColorStrip::favoriteColorDeleteAction(FavoriteActionView* sender)
{
    if (m_favoriteColorsManager == nullptr || sender == nullptr) {
        return;
    }
    // The slot may be configured afresh, and the window closed, while the question is open.
    const auto index = static_cast<int>(sender->colorIndex());
    const QPointer<FavoriteColorStrip> self(this);
    // The order of the tests matters: the strip may be deleted during the question, so self is
    // checked before a member is read again.
    if (!m_confirmations.confirmColorDeletion(false) || !self || m_favoriteColorsManager == nullptr) {
        return;
    }
    m_favoriteColorsManager->removeColor(index);
    reloadData();
}

bool FavoriteColorStrip::moveFavorite(int from, int to)
{
    if (m_favoriteColorsManager == nullptr) {
        return false;
    }
    // The positions go to the store as given; true says just that there was a store to take them.
    m_favoriteColorsManager->moveColor(from, to);
    return true;
}
