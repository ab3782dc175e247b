/*
 * Turns mouse, keyboard and code changes into a value held by the cell, and reports them by two
 * signals. The user's changes pass through userChange(), which snaps the value, stores it with
 * setDoubleValue() and then sends action(); changes made in code emit valueChanged() alone. A drag
 * is open while m_tracking is true: the left button's press opens it, and its release, or
 * disabling or hiding the slider, closes it with a mouseUp. The cell draws the track and the knob,
 * while the max mark is placed here, again on every resize.
 */
#include "ui/sliders/TooltipSlider.h"

#include "foundation/transformers/ValueTransformer.h"
#include "foundation/transformers/ValueTransformerRegistry.h"
#include "ui/kit/AccessibleEvents.h"
#include "ui/kit/LumidockStyle.h"
#include "ui/sliders/SliderGeometry.h"
#include "ui/sliders/TooltipSliderAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <utility>

namespace {

// The toolkit's default text size, from which the small texts are made two points smaller.
constexpr double smallFontReduction = 2.0;
constexpr double maxStopFontReduction = 3.0;
constexpr double keyboardStepsPerRange = 100.0;
constexpr double pageStepsPerRange = 10.0;

} // namespace

TooltipSlider::TooltipSlider(std::unique_ptr<TooltipSliderCell> cell, QWidget* parent)
    : QWidget(parent), m_cell(std::move(cell))
{
    TooltipSliderAccessible::install();
    m_cell->setControlView(this);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

TooltipSlider::~TooltipSlider()
{
    m_cell->setControlView(nullptr);
}

void TooltipSlider::setRange(double minimum, double maximum)
{
    const double before = doubleValue();
    m_cell->setRange(minimum, maximum);
    update();
    if (doubleValue() != before) {
        emit valueChanged(doubleValue());
    }
}

void TooltipSlider::setDoubleValue(double value)
{
    const double before = doubleValue();
    m_cell->setDoubleValue(value);
    if (doubleValue() != before) {
        update();
        // Every change, whoever made it: a screen reader says the new value.
        QAccessibleValueChangeEvent event(this, doubleValue());
        AccessibleEvents::update(event);
        emit valueChanged(doubleValue());
    }
}

void TooltipSlider::setMaxStop(double maxStop)
{
    m_maxStop = maxStop;
    updateMaxStopMark();
    // With a mark the height asked for grows from 21 to 45 points. The mark was just placed for
    // the old size; the resize that follows places it again.
    updateGeometry();
    update();
}

void TooltipSlider::setMaxStopLabel(const std::optional<QString>& label)
{
    m_maxStopLabel = label;
    updateMaxStopMark();
    update();
}

void TooltipSlider::updateMaxStopMark()
{
    const QFont font = smallSystemFont(-maxStopFontReduction);
    const QRectF bar = m_cell->barRect(true);
    const auto mark = SliderGeometry::maxStopMark(bar, true, m_maxStop, maxValue() - minValue());
    if (!mark) {
        m_cell->maxStopMarkRect = QRectF();
        return;
    }
    // The mark and its label lie below the track; a widget draws nothing outside its bounds, so in a control too
    // low for them they move up until they fit.
    const QRectF bounds(QPointF(0.0, 0.0), QSizeF(size()));
    m_cell->maxStopMarkRect = SliderGeometry::clampedInto(mark->mark, bounds);
    m_cell->maxStopLabelRect = SliderGeometry::clampedInto(mark->label, bounds);
    m_cell->maxStopLabel = m_maxStopLabel;
    m_cell->maxStopFont = font;
}

void TooltipSlider::removeMaxStop()
{
    // Any stop of zero or less means no mark, and the height asked for falls back to the track's
    // own.
    setMaxStop(-1.0);
    setMaxStopLabel(std::nullopt);
    m_cell->maxStopMarkRect = QRectF();
}

QString TooltipSlider::tooltipValue() const
{
    return QString::number(doubleValue(), 'f', 6);
}

std::optional<double> TooltipSlider::lightValue(const QString& transformerName) const
{
    // The slider's position is the transformed value, so it is run backwards to get the light's
    // own. A name without a transformer gives nothing.
    const ValueTransformer* transformer = ValueTransformerRegistry::transformer(transformerName);
    if (transformer == nullptr) {
        return std::nullopt;
    }
    return ValueTransformer::floatingValue(transformer->reverseTransformedValue(doubleValue()));
}

QSize TooltipSlider::sizeHint() const
{
    const double room = m_maxStop > 0.0 ? SliderGeometry::maxStopRoom : 0.0;
    return {160, static_cast<int>(SliderGeometry::trackBandHeight + room)};
}

QSize TooltipSlider::minimumSizeHint() const
{
    return {static_cast<int>(SliderGeometry::defaultKnobSide) * 2, sizeHint().height()};
}

QFont TooltipSlider::smallSystemFont(double pointSizeChange)
{
    QFont font = QApplication::font();
    // A 13-point application font gives 11 here, and 8 for the max mark's label, which passes -3.
    // Qt refuses a point size of zero or less, and a font sized in pixels reports -1, hence the
    // lower limit.
    font.setPointSizeF(std::max(1.0, font.pointSizeF() - smallFontReduction + pointSizeChange));
    return font;
}

void TooltipSlider::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_cell->draw(painter);
    if (hasFocus()) {
        const QRectF knob = m_cell->knobRect(true).adjusted(-1.5, -1.5, 1.5, 1.5);
        painter.setPen(QPen(LumidockStyle::focusMarkColor(palette()), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(knob);
    }
}

void TooltipSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMaxStopMark();
}

void TooltipSlider::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::EnabledChange) {
        update();
    }
    // A disabled slider hears no mouse release: a cover that shows while the mouse is down would leave the drag
    // open for good. It ends here, as the release would have ended it.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_tracking) {
        // Cleared before the action goes out: a receiver that hides the slider in reply then finds
        // no drag open, and no second release is sent.
        m_tracking = false;
        sendAction(EventKind::mouseUp);
    }
}

void TooltipSlider::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden, the slider hears no release either. It may be hidden as its window is being destroyed, with the
    // receivers of its action half gone: the release is sent from the event loop, where a slider that went with its
    // window sends nothing.
    if (m_tracking) {
        m_tracking = false;
        m_releasePending = true;
        QMetaObject::invokeMethod(this, &TooltipSlider::sendPendingRelease, Qt::QueuedConnection);
    }
}

// Sends an owed release once. The queued call, a new press and any other change by the user all
// come here; the first to arrive takes the flag, and the later ones find it false and send
// nothing.
void TooltipSlider::sendPendingRelease()
{
    if (std::exchange(m_releasePending, false)) {
        sendAction(EventKind::mouseUp);
    }
}

void TooltipSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The release of a drag that hiding the slider cut short comes first.
    sendPendingRelease();
    m_tracking = true;
    const double fraction = SliderGeometry::fractionAt(event->position().x(), SliderGeometry::trackBand(size()),
                                                       layoutDirection() == Qt::RightToLeft);
    // A press is reported even where it leaves the value as it was, as on the knob itself, because
    // receivers start a drag on mouseDown.
    userChange(m_cell->valueAtFraction(fraction), EventKind::mouseDown, true);
}

void TooltipSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        return;
    }
    // Qt keeps sending moves to the pressed widget when the pointer leaves it; fractionAt() holds
    // such positions at the ends of the range.
    const double fraction = SliderGeometry::fractionAt(event->position().x(), SliderGeometry::trackBand(size()),
                                                       layoutDirection() == Qt::RightToLeft);
    userChange(m_cell->valueAtFraction(fraction), EventKind::other, false);
}

void TooltipSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Another button let go during the drag does not end it. The value stays where the last press
    // or move put it.
    if (!m_tracking || event->button() != Qt::LeftButton) {
        return;
    }
    m_tracking = false;
    sendAction(EventKind::mouseUp);
}

void TooltipSlider::keyPressEvent(QKeyEvent* event)
{
    const double range = maxValue() - minValue();
    const double step = keyboardStep();
    // Left and Right follow the direction the track runs in; Up and Down raise and lower the value
    // in either layout.
    const double forward = layoutDirection() == Qt::RightToLeft ? -1.0 : 1.0;
    double value = doubleValue();
    switch (event->key()) {
    case Qt::Key_Right:
        value += forward * step;
        break;
    case Qt::Key_Left:
        value -= forward * step;
        break;
    case Qt::Key_Up:
        value += step;
        break;
    case Qt::Key_Down:
        value -= step;
        break;
    case Qt::Key_PageUp:
        // At least one step: over whole numbers from 0 to 5 a tenth of the range is 0.5, which
        // could snap back to the value it came from.
        value += std::max(step, range / pageStepsPerRange);
        break;
    case Qt::Key_PageDown:
        value -= std::max(step, range / pageStepsPerRange);
        break;
    case Qt::Key_Home:
        value = minValue();
        break;
    case Qt::Key_End:
        value = maxValue();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    userChange(value, EventKind::other, false);
}

void TooltipSlider::setDoubleValueByUser(double value)
{
    userChange(value, EventKind::other, false);
}

double TooltipSlider::keyboardStep() const
{
    const double range = maxValue() - minValue();
    const bool ticks = m_cell->allowsTickMarkValuesOnly() && m_cell->numberOfTickMarks() > 1;
    // Eleven marks from 0 to 10 give 10 / 10 = 1, and a slider without marks from 0 to 1 moves by
    // 0.01. A single mark has no gap to divide the range by, so it counts as none.
    return ticks ? range / (m_cell->numberOfTickMarks() - 1) : range / keyboardStepsPerRange;
}

void TooltipSlider::userChange(double value, EventKind kind, bool sendUnchanged)
{
    sendPendingRelease();
    const double before = doubleValue();
    // The value is stored, and valueChanged() sent, before action(), so a receiver of action()
    // reads the new value. The comparison below sees the snapped value: a move too small to reach
    // another tick mark sends nothing.
    setDoubleValue(m_cell->snappedValue(value));
    if (sendUnchanged || doubleValue() != before) {
        sendAction(kind);
    }
}

void TooltipSlider::sendAction(EventKind kind)
{
    // Receivers read the kind from currentEvent() while action() is being sent, so they must be
    // connected directly; a queued one would run later and find none.
    m_currentEvent = kind;
    emit action(this);
    m_currentEvent = EventKind::none;
}
