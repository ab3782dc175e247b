/*
 * Builds the notice and arranges it: the warning image beside a wrapping text, with the button
 * centred below. Text and caption stay empty here; whoever owns the notice sets them through its
 * accessors.
 */
#include "ui/devicerow/FirmwareUpdateOverlayView.h"

#include "ui/kit/NamedImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int imageSide = 24;
constexpr int padding = 12;
// Dark and nearly opaque, so that the row underneath shows only as a shadow.
const QColor overlayColour(30, 30, 30, 235);

} // namespace

FirmwareUpdateOverlayView::FirmwareUpdateOverlayView(QWidget* parent)
    : BackgroundView(parent), m_imageView(new QLabel(this)), m_label(new QLabel(this)), m_button(new QPushButton(this))
{
    setBackgroundColor(overlayColour);
    m_imageView->setFixedSize(imageSide, imageSide);
    m_imageView->setPixmap(
        NamedImages::pixmap(QStringLiteral("yellow_failure_icon"), {imageSide, imageSide}, devicePixelRatioF()));
    m_label->setWordWrap(true);
    QPalette palette = m_label->palette();
    // The background is dark in either desktop scheme, so the text cannot keep the palette's own
    // colour.
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);

    auto* message = new QHBoxLayout();
    message->addWidget(m_imageView, 0, Qt::AlignVCenter);
    message->addWidget(m_label, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    // Equal stretches above and below hold the message and the button together in the middle,
    // whatever the row's height.
    layout->addStretch(1);
    layout->addLayout(message);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}
