#include "ui/sliders/SliderTooltipManager.h"

#include "platform/Clock.h"
#include "ui/sliders/SliderGeometry.h"
#include "ui/sliders/SliderTooltipTextField.h"
#include "ui/sliders/TooltipSlider.h"

#include <algorithm>

namespace {

// The label's top edge lies this far above the slider's top edge.
constexpr double labelAboveSlider = -30.0;
// Ten frames a fade.
constexpr std::chrono::milliseconds fadeFrame{20};
// Below this opacity a label counts as hidden and fades in again.
constexpr double hiddenOpacity = 0.1;

} // namespace

SliderTooltipManager::SliderTooltipManager(QWidget* viewForTooltip, Clock& clock)
    : m_viewForTooltip(viewForTooltip), m_fadeTimer(clock.createTimer(Timer::Mode::repeating))
{
    QObject::connect(m_fadeTimer.get(), &Timer::timeout, m_fadeTimer.get(), [this] { fadeStep(); });
}

// The label is no window: it shows only as a child of the view for it (placeLabel()); without that view it is never
// shown. So it goes at once, and the next press makes a new one.
SliderTooltipManager::~SliderTooltipManager()
{
    delete m_sliderTooltip.data(); // not a window: see above
}

// Out of line: the label's class is only declared in the header, and a QPointer converts to a complete type only.
SliderTooltipTextField* SliderTooltipManager::sliderTooltip() const
{
    return m_sliderTooltip;
}

void SliderTooltipManager::show(TooltipSlider* slider)
{
    switch (slider->currentEvent()) {
    case TooltipSlider::EventKind::mouseDown:
        beginTooltip(slider);
        break;
    case TooltipSlider::EventKind::mouseUp:
        hideTooltip();
        break;
    case TooltipSlider::EventKind::none:
    case TooltipSlider::EventKind::other:
        updateTooltip(slider);
        break;
    }
}

void SliderTooltipManager::beginTooltip(TooltipSlider* slider)
{
    // A label still fading out after the last release goes now: the press starts a drag with a label of its own.
    finishFade();
    if (m_sliderTooltip == nullptr) {
        m_sliderTooltip = new SliderTooltipTextField(slider->tooltipValue());
        m_sliderTooltip->configureAppearance();
    }
    updateTooltip(slider);
}

void SliderTooltipManager::updateTooltip(TooltipSlider* slider)
{
    if (m_sliderTooltip != nullptr && m_sliderTooltip->parentWidget() == nullptr) {
        if (m_viewForTooltip != nullptr) {
            m_sliderTooltip->setParent(m_viewForTooltip);
            m_tooltipTopConstraint = 0.0;
            m_tooltipLeftConstraint = 0.0;
        } else {
            m_tooltipTopConstraint.reset();
            m_tooltipLeftConstraint.reset();
        }
        m_sliderTooltip->setOpacity(0.0);
    }
    if (m_sliderTooltip != nullptr) {
        m_sliderTooltip->setText(slider->tooltipValue());
    }
    if (m_tooltipTopConstraint) {
        m_tooltipTopConstraint = labelAboveSlider;
    }
    const QRectF knob = slider->cell().knobRect(true);
    const double halfWidth = m_sliderTooltip != nullptr ? m_sliderTooltip->sizeHint().width() / 2.0 : 0.0;
    if (m_tooltipLeftConstraint) {
        m_tooltipLeftConstraint = knob.center().x() - halfWidth;
    }
    placeLabel(slider);
    if (m_sliderTooltip != nullptr && m_sliderTooltip->opacity() < hiddenOpacity) {
        fade(1.0, {});
    }
}

void SliderTooltipManager::hideTooltip()
{
    fade(0.0, [this] {
        delete m_sliderTooltip.data(); // not a window: a child of the view, as above
        m_tooltipTopConstraint.reset();
        m_tooltipLeftConstraint.reset();
    });
}

void SliderTooltipManager::placeLabel(TooltipSlider* slider)
{
    if (m_sliderTooltip == nullptr || m_viewForTooltip == nullptr || !m_tooltipTopConstraint ||
        !m_tooltipLeftConstraint || m_sliderTooltip->parentWidget() != m_viewForTooltip) {
        return;
    }
    m_sliderTooltip->resize(m_sliderTooltip->sizeHint());
    const QPointF sliderOrigin = slider->mapTo(m_viewForTooltip.data(), QPoint(0, 0));
    const QRectF wanted(sliderOrigin + QPointF(*m_tooltipLeftConstraint, *m_tooltipTopConstraint),
                        QSizeF(m_sliderTooltip->size()));
    // A slider near the top or a side of its view would put the label partly outside it, where a widget is not
    // drawn: the label moves inside.
    const QRectF viewBounds(m_viewForTooltip->rect());
    QRectF placed = SliderGeometry::clampedInto(wanted, viewBounds);
    // Where the room above is taken (a row's name, the slider above), the label would hide what the user may want to
    // read or reach next: it goes beside the knob instead.
    if (coversOtherWidgets(placed, *slider)) {
        const QRectF beside = SliderGeometry::labelBesideKnob(slider->cell().knobRect(true),
                                                              QSizeF(m_sliderTooltip->size()), slider->width());
        placed = SliderGeometry::clampedInto(beside.translated(sliderOrigin), viewBounds);
    }
    m_sliderTooltip->move(placed.topLeft().toPoint());
    m_sliderTooltip->raise();
    m_sliderTooltip->show();
}

bool SliderTooltipManager::coversOtherWidgets(const QRectF& area, const TooltipSlider& slider) const
{
    // The slider's own line and the views around it are not in the way; anything else showing there is.
    const QList<QWidget*> widgets = m_viewForTooltip->findChildren<QWidget*>();
    return std::any_of(widgets.cbegin(), widgets.cend(), [&](const QWidget* widget) {
        if (widget == m_sliderTooltip || widget->isWindow() || !widget->isVisibleTo(m_viewForTooltip) ||
            widget == &slider || widget->isAncestorOf(&slider) || slider.isAncestorOf(widget)) {
            return false;
        }
        return QRectF(widget->mapTo(m_viewForTooltip.data(), QPoint(0, 0)), QSizeF(widget->size())).intersects(area);
    });
}

void SliderTooltipManager::fade(double target, std::function<void()> completion)
{
    m_fadeTimer->stop();
    // A fade never drops the completion of the one it replaces (a fade-out's removes the label): it runs first.
    finishFade();
    m_fadeCompletion = std::move(completion);
    if (m_sliderTooltip == nullptr) {
        finishFade();
        return;
    }
    m_fadeFrom = m_sliderTooltip->opacity();
    m_fadeTarget = target;
    m_fadeElapsed = std::chrono::milliseconds(0);
    m_fadeTimer->start(fadeFrame);
}

void SliderTooltipManager::fadeStep()
{
    m_fadeElapsed += fadeFrame;
    const double progress =
        std::min(1.0, static_cast<double>(m_fadeElapsed.count()) / static_cast<double>(fadeDuration.count()));
    if (m_sliderTooltip != nullptr) {
        m_sliderTooltip->setOpacity(m_fadeFrom + (m_fadeTarget - m_fadeFrom) * progress);
    }
    if (progress >= 1.0 || m_sliderTooltip == nullptr) {
        m_fadeTimer->stop();
        finishFade();
    }
}

void SliderTooltipManager::finishFade()
{
    m_fadeTimer->stop();
    if (m_fadeCompletion) {
        std::exchange(m_fadeCompletion, {})();
    }
}
