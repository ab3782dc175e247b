/*
 * Runs the picker in two directions. Mouse and arrow keys end in selectColor(), which places the
 * marker, reads the colour there, has the delegate normalise it and reports it. Colours from
 * outside enter through setColor(), which may switch the mode and then places the marker by the
 * mode in force. Both share m_type, m_colorPoint and m_markerPlaced, and the marker shows only
 * when its point belongs to the current mode. Until a mode is known, the field stays blank and
 * picks nothing.
 */
#include "ui/colorpicker/LumidockColorPicker.h"

#include "foundation/colour/ColourHelpers.h"
#include "foundation/config/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "ui/colorpicker/ColorPickerButton.h"
#include "ui/colorpicker/ColorPickerGeometry.h"
#include "ui/colorpicker/LumidockColorPickerAccessible.h"
#include "ui/colorpicker/LumidockColorPickerDelegate.h"
#include "ui/colorpicker/LumidockColorWell.h"
#include "ui/kit/AccessibleEvents.h"
#include "ui/kit/LumidockStyle.h"
#include "ui/sliders/ColorTemperatureSliderCell.h"
#include "ui/sliders/SliderGeometry.h"
#include "ui/sliders/SliderGradient.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

namespace {

// One above the highest PickerType value; typeButtonAction() relies on it before casting a tag to
// the enum, so a new mode has to raise it.
constexpr int buttonTagLimit = 3;
constexpr int stripInset = 4;
constexpr int wellHeight = 24;
constexpr int buttonHeight = 22;
constexpr int controlGap = 4;
constexpr double markerAlpha = 0.6;
constexpr double squareHalfSide = 2.0;
constexpr double barHalfWidth = 3.0;
constexpr double keyStep = 1.0;
constexpr double largeKeyStep = 10.0;

// The settings file gives numbers back as text after a restart: a stored mode counts as a number when it is one or
// reads as a whole decimal number.
std::optional<qint64> storedInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::QString: {
        // toLongLong() alone would ignore spaces around the number, so the pattern also asks for
        // nothing but a sign and digits: "2" and "+2" pass, " 2 " does not. The ok flag turns away
        // digits too large for 64 bits.
        static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        if (ok && decimal.match(value.toString()).hasMatch()) {
            return number;
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

// The swatch and buttons are children of the picker and are deleted with it. The buttons carry
// their PickerType as tag, which is how a click finds its mode. The defaults are kept by reference
// and must outlive the picker.
LumidockColorPicker::LumidockColorPicker(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), m_colorWell(new LumidockColorWell(this)),
      m_rgbButton(new ColorPickerButton(static_cast<int>(PickerType::rgb), this)),
      m_temperatureButton(new ColorPickerButton(static_cast<int>(PickerType::temperature), this)), m_defaults(defaults)
{
    LumidockColorPickerAccessible::install();
    setAccessibleName(tr("Colour picker"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, and the cross cursor would
    // not appear on plain hovering.
    setMouseTracking(true);
    m_rgbButton->setAccessibleName(tr("Colour"));
    m_rgbButton->setToolTip(tr("Colour"));
    m_temperatureButton->setAccessibleName(tr("White temperature"));
    m_temperatureButton->setToolTip(tr("White temperature"));
    for (ColorPickerButton* button : {m_rgbButton, m_temperatureButton}) {
        connect(button, &QAbstractButton::clicked, this, [this, button] { typeButtonAction(button); });
    }
    connect(m_colorWell, &LumidockColorWell::colorChanged, this, &LumidockColorPicker::announceValue);
    updateButtonIcons();
    updateTypeButtons();
}

void LumidockColorPicker::setDelegate(LumidockColorPickerDelegate* delegate)
{
    m_delegate.set(delegate);
}

void LumidockColorPicker::setDeviceIdentifier(const std::optional<QString>& identifier)
{
    m_deviceIdentifier = identifier;
    // Only a picker without a mode takes the stored one; giving a picker in use another light
    // keeps the mode on screen. setType() also writes the mode back, so a light with nothing
    // stored gets RGB recorded here.
    if (m_type == PickerType::unknown) {
        const PickerType stored = storedPickerType();
        if (stored != PickerType::unknown) {
            setType(stored);
        }
    }
}

QColor LumidockColorPicker::color() const
{
    return m_colorWell->color();
}

// Moves the marker but leaves the swatch alone. While the mode is unknown neither switch applies
// and placeMarker() does nothing.
void LumidockColorPicker::setColor(const QColor& color, bool allowTypeChange, bool preferTemperature)
{
    if (m_ignoreColorChanges) {
        return;
    }
    // Normalised first, because the choice of mode below has to judge the colour the light would
    // show, not the one asked for.
    const QColor shown = normalized(color);
    if (allowTypeChange) {
        const bool white = ColourHelpers::isColorDisplayableAsTemperature(shown);
        if (m_type == PickerType::temperature && !white) {
            setType(PickerType::rgb);
        } else if (m_type == PickerType::rgb && preferTemperature && white) {
            setType(PickerType::temperature);
        }
    }
    // Has to follow any mode switch: the same colour lies at different points in the two fields.
    placeMarker(shown);
}

// A mode switch by button leaves the old point in place. The marker then hides until a colour is
// shown or picked in the new mode, and comes back if the user returns to the old mode first.
bool LumidockColorPicker::showsMarker() const
{
    // A point below the field is the temperature strip's marker, one within it the colour field's.
    const bool forType = m_type == PickerType::temperature ? m_colorPoint.y() < 0.0
                                                           : m_type == PickerType::rgb && m_colorPoint.y() >= 0.0;
    return m_markerPlaced && forType;
}

void LumidockColorPicker::clearColor()
{
    // The invalid colour also tells resizeEvent() and changeEvent() to place no marker, so a
    // cleared picker stays cleared when it is resized.
    m_colorWell->setColor(QColor());
    // While the delegate handles a pick the marker stays where the user put it, as it does for any echo.
    if (!m_ignoreColorChanges && m_markerPlaced) {
        m_markerPlaced = false;
        update();
    }
}

void LumidockColorPicker::setColorFromDeviceConfigurationChanged(const QColor& color, bool hueChanged,
                                                                 bool saturationChanged)
{
    if (!m_ignoreColorChanges && (hueChanged || saturationChanged)) {
        // With these flags a light's change can take the picker out of temperature mode but never
        // into it, so a white does not pull the user out of the RGB field.
        setColor(color, true, false);
    }
}

void LumidockColorPicker::colorWellAction()
{
    setColor(m_colorWell->color(), false, false);
}

void LumidockColorPicker::typeButtonAction(QObject* sender)
{
    const auto* button = qobject_cast<ColorPickerButton*>(sender);
    if (button == nullptr || button->tag() < 0 || button->tag() >= buttonTagLimit) {
        return;
    }
    setType(static_cast<PickerType>(button->tag()));
}

LumidockColorPicker::PickerType LumidockColorPicker::storedPickerType() const
{
    if (!m_deviceIdentifier) {
        return PickerType::unknown;
    }
    const auto stored = storedInteger(m_defaults.value(storedPickerTypeKey()));
    // An empty optional equals no number, so a missing or unreadable value ends as RGB, like every
    // stored number other than 2.
    return stored == static_cast<qint64>(PickerType::temperature) ? PickerType::temperature : PickerType::rgb;
}

void LumidockColorPicker::setStoredPickerType(PickerType type)
{
    if (m_deviceIdentifier) {
        m_defaults.setValue(storedPickerTypeKey(), static_cast<int>(type));
    }
}

// With the suffix "desk" the prefix becomes "colorPickerType-desk-", to which perLightKey() is
// given the identifier.
QString LumidockColorPicker::storedPickerTypeKey() const
{
    QString prefix = QStringLiteral("colorPickerType-");
    if (m_defaultsKeySuffix) {
        prefix += *m_defaultsKeySuffix + u'-';
    }
    // QLatin1String only points at the bytes, so they need a named variable that lives through the
    // call.
    const QByteArray latin1 = prefix.toLatin1();
    return DefaultsKeys::perLightKey(QLatin1String(latin1), m_deviceIdentifier.value_or(QString()));
}

void LumidockColorPicker::setType(PickerType type)
{
    const PickerType previous = m_type;
    // Assigned ahead of the early return and of everything below, since the button frames and the
    // announced value are taken from the new mode. Setting the same mode again writes and
    // announces nothing, and unknown is never stored.
    m_type = type;
    if (type == previous || type == PickerType::unknown) {
        return;
    }
    setStoredPickerType(type);
    update();
    updateTypeButtons();
    announceValue();
}

void LumidockColorPicker::announceValue()
{
    QAccessibleValueChangeEvent event(this, LumidockColorPickerAccessible::valueText(*this));
    AccessibleEvents::update(event);
}

void LumidockColorPicker::updateTypeButtons()
{
    m_rgbButton->setSelected(m_type == PickerType::rgb);
    m_temperatureButton->setSelected(m_type == PickerType::temperature);
}

void LumidockColorPicker::updateButtonIcons()
{
    const QSize iconSize(16, 12);
    const qreal ratio = devicePixelRatioF();
    const auto swatch = [&](const SliderGradient& gradient, bool fadeToWhite) {
        // Drawn at the screen's density but addressed in logical units: at ratio 2 the pixmap has
        // 32 by 24 pixels while the painter still works in 16 by 12. The ratio has to be set
        // before the painter opens.
        QPixmap pixmap(iconSize * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap holds undefined pixels until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        const QRectF area(QPointF(0, 0), QSizeF(iconSize));
        painter.fillRect(area, gradient.linear(area.topLeft(), area.topRight()));
        if (fadeToWhite) {
            QLinearGradient white(area.bottomLeft(), area.topLeft());
            white.setColorAt(0.0, Qt::white);
            white.setColorAt(1.0, Qt::transparent);
            painter.fillRect(area, white);
        }
        return QIcon(pixmap);
    };
    m_rgbButton->setIcon(swatch(ColorTemperatureSliderCell::hueGradient(), true));
    m_temperatureButton->setIcon(swatch(ColorPickerGeometry::temperatureGradient(isRightToLeft()), false));
    m_rgbButton->setIconSize(iconSize);
    m_temperatureButton->setIconSize(iconSize);
}

// At the hinted width of 239 the field takes 200 and the controls start at 239 - 39 + 4 = 204,
// each 31 wide. The rows run from 0 to 24, 28 to 50 and 54 to 76, which gives the hinted height of
// 76.
void LumidockColorPicker::layoutControls()
{
    const int x = width() - static_cast<int>(ColorPickerGeometry::controlStripWidth) + stripInset;
    const int stripWidth = static_cast<int>(ColorPickerGeometry::controlStripWidth) - 2 * stripInset;
    m_colorWell->setGeometry(x, 0, stripWidth, wellHeight);
    m_rgbButton->setGeometry(x, wellHeight + controlGap, stripWidth, buttonHeight);
    m_temperatureButton->setGeometry(x, wellHeight + buttonHeight + 2 * controlGap, stripWidth, buttonHeight);
}

QSize LumidockColorPicker::sizeHint() const
{
    return {239, wellHeight + 2 * buttonHeight + 2 * controlGap};
}

void LumidockColorPicker::paintEvent(QPaintEvent* event)
{
    // A repaint that touches only the control strip needs nothing from here, as the swatch and
    // buttons paint themselves.
    if (!event->rect().intersects(m_pickerRect.toAlignedRect())) {
        return;
    }
    QPainter painter(this);
    // A picker that takes no colour now (the lights are not controlled) fades as the sliders beside it do.
    if (!isEnabled()) {
        painter.setOpacity(SliderGradient::disabledOpacity);
    }
    drawPicker(painter, m_pickerRect);
    drawColorPoint(painter);
    // Back to full strength, so that the focus mark does not fade with a disabled field.
    painter.setOpacity(1.0);
    if (hasFocus()) {
        LumidockStyle::drawFocusMarkOverContent(painter, m_pickerRect, palette());
    }
}

void LumidockColorPicker::drawPicker(QPainter& painter, const QRectF& rect) const
{
    switch (m_type) {
    case PickerType::unknown:
        return;
    case PickerType::rgb: {
        painter.fillRect(rect, ColorTemperatureSliderCell::hueGradient().linear(rect.topLeft(), rect.topRight()));
        // Saturation grows upwards: the field fades to white towards its bottom edge.
        QLinearGradient white(rect.bottomLeft(), rect.topLeft());
        white.setColorAt(0.0, Qt::white);
        white.setColorAt(1.0, Qt::transparent);
        painter.fillRect(rect, white);
        return;
    }
    case PickerType::temperature:
        painter.fillRect(
            rect, ColorPickerGeometry::temperatureGradient(isRightToLeft()).linear(rect.topLeft(), rect.topRight()));
        return;
    }
}

void LumidockColorPicker::drawColorPoint(QPainter& painter) const
{
    if (!showsMarker()) {
        return;
    }
    const bool square = m_type == PickerType::rgb;
    // Keeps the clip and pen set below from reaching the focus mark, which paintEvent() draws
    // afterwards with the same painter.
    painter.save();
    painter.setClipRect(m_pickerRect);
    painter.setBrush(Qt::NoBrush);
    if (square) {
        painter.setPen(QPen(withAlpha(Qt::black, markerAlpha), 1.0));
        const QPointF centre = toWidget(m_colorPoint);
        const QRectF square(centre.x() - squareHalfSide, centre.y() - squareHalfSide, 2 * squareHalfSide,
                            2 * squareHalfSide);
        // At an edge of the field (a fully saturated colour, red at either end) the square would be cut in half, and
        // a cut square reads as no marker: it stays whole inside the field, its pen's width included.
        const double halfPen = 0.5;
        painter.drawRect(
            SliderGeometry::clampedInto(square, m_pickerRect.adjusted(halfPen, halfPen, -halfPen, -halfPen)));
    } else {
        painter.setPen(QPen(withAlpha(Qt::gray, markerAlpha), 1.0));
        // Its top and bottom edges fall outside the field: it shows as two vertical lines.
        painter.drawRect(QRectF(toWidget(m_colorPoint).x() - barHalfWidth, m_pickerRect.top() - 1.0, 2 * barHalfWidth,
                                m_pickerRect.height() + 2.0));
    }
    painter.restore();
}

// Works in field coordinates and expects a point already inside the field. The swatch is not
// touched here; its colour stays with the owner.
void LumidockColorPicker::selectColor(QPointF point)
{
    if (m_type == PickerType::unknown) {
        return;
    }
    const QSizeF field = m_pickerRect.size();
    // Only the marker is put on the pixel grid; the colour is read at the exact point.
    m_colorPoint = ColorPickerGeometry::markerPoint(point);
    m_markerPlaced = true;
    update();
    QColor picked;
    if (m_type == PickerType::rgb) {
        picked = ColorPickerGeometry::rgbColorAt(point, field);
    } else {
        // The negative y marks the point as a temperature one for showsMarker(). Left at its
        // height in the field, the bar would not be drawn.
        m_colorPoint.setY(-1.0);
        const double location = field.width() > 0.0 ? point.x() / field.width() : 0.0;
        picked = ColorPickerGeometry::temperatureGradient(isRightToLeft()).colorAt(location);
    }
    picked = normalized(picked);
    if (LumidockColorPickerDelegate* receiver = delegate()) {
        // Raised only for the length of the call: a setColor() made inside it is dropped, while
        // one that arrives later moves the marker as usual.
        m_ignoreColorChanges = true;
        receiver->colorPickerDidChange(this, picked);
        m_ignoreColorChanges = false;
    }
}

void LumidockColorPicker::updateColorPoint(const QColor& color)
{
    // No point comes back while the field is empty, as it is before the first resize. The marker
    // then stays as it was, and resizeEvent() places it once there is a size, if the swatch has a
    // colour.
    if (const auto point = ColorPickerGeometry::rgbMarkerPoint(color, m_pickerRect.size())) {
        m_colorPoint = *point;
        m_markerPlaced = true;
        update();
    }
}

void LumidockColorPicker::placeMarker(const QColor& color)
{
    if (m_type == PickerType::rgb) {
        updateColorPoint(color);
    } else if (m_type == PickerType::temperature) {
        const auto point = ColorPickerGeometry::temperatureMarkerPoint(color, m_pickerRect.size(), isRightToLeft());
        if (point) {
            m_colorPoint = *point;
            m_markerPlaced = true;
            update();
        }
    }
}

// Asks the delegate what the light would show. Without a delegate, or when it gives no answer, the
// colour passes through unchanged.
QColor LumidockColorPicker::normalized(const QColor& color) const
{
    LumidockColorPickerDelegate* receiver = delegate();
    if (receiver == nullptr) {
        return color;
    }
    // The delegate takes a picker it may modify, while this method is const for the sake of its
    // callers.
    auto* self = const_cast<LumidockColorPicker*>(this);
    return receiver->colorPickerNormalizeColor(self, color).value_or(color);
}

QPointF LumidockColorPicker::toField(QPointF widgetPoint) const
{
    // Flips y about the field's bottom edge: in a field 76 high, widget y 10 becomes 66.
    // toWidget() undoes it.
    return {widgetPoint.x() - m_pickerRect.left(), m_pickerRect.bottom() - widgetPoint.y()};
}

QPointF LumidockColorPicker::toWidget(QPointF fieldPoint) const
{
    return {fieldPoint.x() + m_pickerRect.left(), m_pickerRect.bottom() - fieldPoint.y()};
}

void LumidockColorPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Comes before the marker is placed, which needs the new field size. The marker is worked out
    // afresh from the swatch's colour, because a point kept from the old size would stand for
    // another colour.
    m_pickerRect = ColorPickerGeometry::pickerRect(size());
    layoutControls();
    if (color().isValid()) {
        placeMarker(normalized(color()));
    }
    update();
}

void LumidockColorPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press outside the field starts no drag, so moving into the field from there only changes
    // the cursor.
    if (m_pickerRect.contains(event->position())) {
        selectColor(toField(event->position()));
        m_mouseDownInPickerRect = true;
    }
}

void LumidockColorPicker::mouseMoveEvent(QMouseEvent* event)
{
    if (m_mouseDownInPickerRect) {
        // A drag that leaves the field keeps picking along its border.
        selectColor(ColorPickerGeometry::clampedToField(toField(event->position()), m_pickerRect.size()));
        return;
    }
    if (m_pickerRect.contains(event->position())) {
        setCursor(Qt::CrossCursor);
    } else {
        unsetCursor();
    }
}

void LumidockColorPicker::mouseReleaseEvent(QMouseEvent* /*event*/)
{
    // The release of any button ends the drag, wherever the pointer is.
    m_mouseDownInPickerRect = false;
}

void LumidockColorPicker::leaveEvent(QEvent* event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

void LumidockColorPicker::keyPressEvent(QKeyEvent* event)
{
    const double step = event->modifiers().testFlag(Qt::ShiftModifier) ? largeKeyStep : keyStep;
    const QSizeF field = m_pickerRect.size();
    const bool markerShown = showsMarker();
    // The marker sits half a point off the grid; the step starts from the grid point it was made from.
    QPointF point = markerShown ? m_colorPoint - QPointF(0.5, 0.5) : QPointF(field.width() / 2.0, field.height() / 2.0);
    if (m_type == PickerType::temperature) {
        // The strip's marker has a negative y that is no real height; the middle stands in for it,
        // and Up and Down pick the same temperature again.
        point.setY(field.height() / 2.0);
    }
    switch (event->key()) {
    case Qt::Key_Left:
        point.rx() -= step;
        break;
    case Qt::Key_Right:
        point.rx() += step;
        break;
    case Qt::Key_Up:
        point.ry() += step;
        break;
    case Qt::Key_Down:
        point.ry() -= step;
        break;
    default:
        // Other keys go to the base class, so that the parent can still act on them.
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_type == PickerType::unknown) {
        return;
    }
    // At an edge the step is held back: from x 200 in a field 200 wide, Right picks 200 again.
    selectColor(ColorPickerGeometry::clampedToField(point, field));
}

void LumidockColorPicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // The temperature gradient is mirrored in right-to-left layout, so its button icon and
        // marker have to be worked out again along with the field.
        updateButtonIcons();
        if (color().isValid()) {
            placeMarker(normalized(color()));
        }
        update();
    }
}
