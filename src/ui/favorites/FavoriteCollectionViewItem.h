#pragma once

#include <QPointer>
#include <QWidget>

class FavoriteActionView;

// One cell of a favourites collection: a view holding one favourite action view, enabled from the start. Hosts
// configure the action view for each position, usually after resetting it.
class FavoriteCollectionViewItem final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FavoriteCollectionViewItem)

public:
    explicit FavoriteCollectionViewItem(QWidget* parent = nullptr);
    ~FavoriteCollectionViewItem() override;

    FavoriteActionView* favoriteActionView() const { return m_favoriteActionView; }

private:
    QPointer<FavoriteActionView> m_favoriteActionView;
};
