#include "ui/setup/SetupImage.h"

#include "ui/kit/NamedImages.h"

#include <QPaintDevice>
#include <QPainter>

SetupImage::SetupImage(QSize size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

SetupImage::~SetupImage() = default;

void SetupImage::setImage(const QString& name)
{
    m_name = name;
    update();
}

void SetupImage::paintEvent(QPaintEvent*)
{
    if (m_name.isEmpty() || !NamedImages::contains(m_name)) {
        return;
    }
    QPainter painter(this);
    // The device's ratio, not the screen's: a picture of the window may be taken at another one.
    const qreal ratio = painter.device()->devicePixelRatioF();
    painter.drawPixmap(QPoint(0, 0), NamedImages::pixmap(m_name, m_size, ratio, palette().color(QPalette::WindowText)));
}
