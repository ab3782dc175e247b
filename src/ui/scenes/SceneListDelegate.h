#pragma once

#include <QStyledItemDelegate>

// Draws a row of the scene list as usual and, at its trailing edge, the checkmark of the scene the light has
// confirmed.
class SceneListDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneListDelegate)

public:
    static constexpr int checkmarkSize = 16;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
