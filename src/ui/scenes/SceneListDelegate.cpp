#include "ui/scenes/SceneListDelegate.h"

#include "ui/kit/NamedImages.h"
#include "ui/scenes/SceneListModel.h"

#include <QPainter>

void SceneListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem text = option;
    const bool checked = index.data(SceneListModel::checkmarkRole).toBool();
    text.rect.setRight(option.rect.right() - checkmarkSize - 8);
    QStyledItemDelegate::paint(painter, text, index);
    if (!checked) {
        return;
    }
    const QRect mark(option.rect.right() - checkmarkSize - 4, option.rect.center().y() - checkmarkSize / 2,
                     checkmarkSize, checkmarkSize);
    NamedImages::icon(QStringLiteral("checkmark")).paint(painter, mark);
}

QSize SceneListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {size.width() + checkmarkSize + 8, std::max(size.height(), 34)};
}
