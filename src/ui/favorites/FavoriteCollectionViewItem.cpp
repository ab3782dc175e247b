/*
 * Builds a cell whose layout holds just the action view, with no margins, so that a point in one
 * is the same point in the other.
 */
#include "ui/favorites/FavoriteCollectionViewItem.h"

#include "ui/favorites/FavoriteActionView.h"

#include <QVBoxLayout>

FavoriteCollectionViewItem::FavoriteCollectionViewItem(QWidget* parent)
    : QWidget(parent), m_favoriteActionView(new FavoriteActionView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_favoriteActionView);
    m_favoriteActionView->setEnabled(true);
    // Focus given to the cell goes on to the action view.
    setFocusProxy(m_favoriteActionView);
}

FavoriteCollectionViewItem::~FavoriteCollectionViewItem() = default;
