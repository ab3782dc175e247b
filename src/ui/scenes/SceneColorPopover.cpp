/*
 * Wraps the colour selection in a popup frame that places itself under a button and arranges its
 * own deletion on closing. The selection is told which colour to edit, by index and parameter
 * config, and on which light; the popup itself neither reads nor writes a colour.
 */
#include "ui/scenes/SceneColorPopover.h"

#include "ui/colors/ColorSelectionViewController.h"
#include "ui/kit/ModalSession.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

SceneColorPopover::SceneColorPopover(const SceneEditorServices& services, LightDevice& light, qsizetype colorIndex,
                                     const std::optional<SceneParameterConfig>& config, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_selection(new ColorSelectionViewController(services.interface))
{
    setFrameShape(QFrame::StyledPanel);
    m_selection->setColorIndex(colorIndex);
    m_selection->setSceneParameterConfig(config);
    m_selection->setRepresentedObject(&light);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_selection);
}

void SceneColorPopover::showBelow(QWidget& anchor)
{
    // The size must be settled first because the next line centres by width(): under a 32 wide
    // anchor, a 232 wide popup starts 100 to the left of it.
    adjustSize();
    move(anchor.mapToGlobal(QPoint(anchor.width() / 2 - width() / 2, anchor.height())));
    show();
}

void SceneColorPopover::closeEvent(QCloseEvent* event)
{
    QFrame::closeEvent(event);
    // A refused close leaves the popup open, so it must not be deleted then.
    if (event->isAccepted()) {
        ModalSession::deleteLater(this);
    }
}

QIcon SceneColorPopover::swatch(const std::optional<QColor>& colour)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour ? QPen(Qt::NoPen) : QPen(QColor(128, 128, 128), 4));
    painter.setBrush(colour ? QBrush(*colour) : QBrush(Qt::NoBrush));
    // The 4 wide pen reaches 2 beyond the circle's edge at 4 and 60, so the ring spans 2 to 62 and
    // is not cut off by the 64 wide pixmap.
    painter.drawEllipse(QRectF(4, 4, 56, 56));
    return QIcon(pixmap);
}
