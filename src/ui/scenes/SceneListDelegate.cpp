/*
 * Paints a scene row in two style passes, the panel over the whole row and then the item's content
 * in a narrowed rectangle, and adds a tinted checkmark when the model's checkmarkRole is true. The
 * size hint asks for the same extra width that painting takes from the content, so the two must
 * change together.
 */
#include "ui/scenes/SceneListDelegate.h"

#include "ui/kit/NamedImages.h"
#include "ui/scenes/SceneListModel.h"

#include <QApplication>
#include <QPainter>

void SceneListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The selection spans the whole row; only the row's content keeps clear of the mark at its trailing edge.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
    QStyleOptionViewItem content = item;
    // With checkmarkSize 16, a row whose right() is 299 has its content end at 275, while the mark
    // below covers 279 to 294. Unmarked rows give up the width too, so text does not shift when
    // the mark comes or goes.
    content.rect.setRight(option.rect.right() - checkmarkSize - 8);
    style->drawControl(QStyle::CE_ItemViewItem, &content, painter, widget);
    if (!index.data(SceneListModel::checkmarkRole).toBool()) {
        return;
    }
    // The mark is drawn in the row's text colour, on the selection in the selection's.
    const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) == 0  ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) != 0 ? QPalette::Active
                                                                                    : QPalette::Inactive;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QColor colour = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect mark(option.rect.right() - checkmarkSize - 4, option.rect.center().y() - checkmarkSize / 2,
                     checkmarkSize, checkmarkSize);
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(mark, NamedImages::pixmap(QStringLiteral("checkmark"), mark.size(), ratio, colour));
}

QSize SceneListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Adds the 24 pixels that paint() withholds from the content.
    return {size.width() + checkmarkSize + 8, std::max(size.height(), 34)};
}
