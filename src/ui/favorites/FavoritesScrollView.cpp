#include "ui/favorites/FavoritesScrollView.h"

#include "ui/kit/QuaternaryLabelColor.h"

#include <QPainter>
#include <QWheelEvent>

FavoritesScrollView::FavoritesScrollView(QWidget* parent) : QScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Its favourites are the stops, and Tab scrolls each into view; a stop of its own would show no mark and scroll
    // nothing (only its host scrolls it).
    setFocusPolicy(Qt::NoFocus);
    // The pill is painted on the scroll view itself; the viewport lets it show through.
    viewport()->setAutoFillBackground(false);
    setAccessibleName(tr("Favorites", "accessible name of a row of favourites"));
    layoutContent();
}

FavoritesScrollView::~FavoritesScrollView() = default;

void FavoritesScrollView::setFavoritesView(QWidget* view)
{
    setWidget(view);
    if (view != nullptr) {
        view->setAutoFillBackground(false);
    }
}

void FavoritesScrollView::setDrawsOvalBackground(bool draws)
{
    m_drawsOvalBackground = draws;
    layoutContent();
    update();
}

FavoritesScrollView::Insets FavoritesScrollView::contentInsets(int height)
{
    const int vertical = (height - contentHeight) / 2;
    return {vertical, sideInset, vertical, sideInset};
}

void FavoritesScrollView::layoutContent()
{
    if (!m_drawsOvalBackground) {
        setViewportMargins(0, 0, 0, 0);
        return;
    }
    const Insets insets = contentInsets(height());
    setViewportMargins(insets.left, std::max(0, insets.top), insets.right, std::max(0, insets.bottom));
}

bool FavoritesScrollView::event(QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        paintBackground();
    }
    return QScrollArea::event(event);
}

void FavoritesScrollView::paintBackground()
{
    if (!m_drawsOvalBackground) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(quaternaryLabelColor(palette()));
    const QRectF bounds = rect();
    painter.drawRoundedRect(bounds, pillRadius(bounds), pillRadius(bounds));
}

void FavoritesScrollView::resizeEvent(QResizeEvent* event)
{
    layoutContent();
    QScrollArea::resizeEvent(event);
}

void FavoritesScrollView::wheelEvent(QWheelEvent* event)
{
    // Swallowed: the row of favourites moves only when its host scrolls it.
    event->accept();
}
