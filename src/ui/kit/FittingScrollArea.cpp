#include "ui/kit/FittingScrollArea.h"

#include <QEvent>
#include <QLayout>

#include <algorithm>

FittingScrollArea::FittingScrollArea(QWidget* parent) : QScrollArea(parent)
{
    // The content is sized here, never by the scroll area.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

FittingScrollArea::~FittingScrollArea() = default;

void FittingScrollArea::setContent(QWidget* content)
{
    setWidget(content);
    // A row shown or hidden changes the height the content asks for.
    content->installEventFilter(this);
    fitContent();
}

bool FittingScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        // The layout's hints are computed afresh from the rows now shown.
        fitContent();
    }
    return QScrollArea::eventFilter(watched, event);
}

void FittingScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fitContent();
}

void FittingScrollArea::fitContent()
{
    QWidget* content = widget();
    if (content == nullptr) {
        return;
    }
    const QSize least = content->minimumSizeHint().expandedTo(content->minimumSize());
    // The viewport's width, which a shown scroll bar narrowed; a narrowed viewport comes back here through
    // resizeEvent(), which a scroll area gets for its viewport.
    const int width = std::max(viewport()->width(), least.width());
    const int height = std::max({preferredHeight(width), least.height(), viewport()->height()});
    if (content->size() != QSize(width, height)) {
        content->resize(width, height);
    }
}

int FittingScrollArea::preferredHeight(int width) const
{
    const QWidget* content = widget();
    if (const QLayout* layout = content->layout(); layout != nullptr && layout->hasHeightForWidth()) {
        return layout->totalHeightForWidth(width);
    }
    if (content->hasHeightForWidth()) {
        return content->heightForWidth(width);
    }
    return content->sizeHint().height();
}
