#pragma once

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

// An icon drawn afresh whenever it is shown, at the size and pixel ratio asked: what it shows may depend on something
// read at that moment (a palette), so nothing is kept. Painting and plain pixmaps go through scaledPixmap().
class ScaledIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
};
