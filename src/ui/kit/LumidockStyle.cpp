#include "ui/kit/LumidockStyle.h"

#include "ui/kit/ColorContrast.h"
#include "ui/kit/NamedColors.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// How far from the window's colour towards its text's the frame lies: halfway, for a contrast of about 4:1 (3:1 is the
// least a control's outline needs to be seen) on the dark and the light palette.
constexpr float frameShare = 0.5f;

QColor mixed(const QColor& from, const QColor& to, float share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * share, a.greenF() + (b.greenF() - a.greenF()) * share,
                            a.blueF() + (b.blueF() - a.blueF()) * share);
}

// A ring two pixels wide: a single pixel of colour reads as a hairline beside the frames around it.
constexpr qreal focusMarkWidth = 2.0;
constexpr qreal focusMarkRadius = 3.0;

bool hasKeyboardFocus(const QStyleOption& option)
{
    return (option.state & QStyle::State_HasFocus) != 0 && (option.state & QStyle::State_KeyboardFocusChange) != 0;
}

} // namespace

LumidockStyle::LumidockStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

LumidockStyle::~LumidockStyle() = default;

QColor LumidockStyle::checkBoxFrameColor(const QPalette& palette, QPalette::ColorGroup group)
{
    return mixed(palette.color(group, QPalette::Window), palette.color(group, QPalette::WindowText), frameShare);
}

QColor LumidockStyle::focusMarkColor(const QPalette& palette)
{
    return NamedColors::color(QStringLiteral("keyboardFocusColor"), palette);
}

QColor LumidockStyle::focusMarkColor(const QPalette& palette, const QColor& background)
{
    const QColor candidates[] = {focusMarkColor(palette), palette.color(QPalette::Active, QPalette::HighlightedText),
                                 palette.color(QPalette::Active, QPalette::Text)};
    if (!background.isValid()) {
        return candidates[0];
    }
    const QColor* best = &candidates[0];
    for (const QColor& candidate : candidates) {
        const double contrast = ColorContrast::ratio(candidate, background);
        if (contrast >= ColorContrast::leastForMarks) {
            return candidate;
        }
        if (contrast > ColorContrast::ratio(*best, background)) {
            best = &candidate;
        }
    }
    return *best;
}

void LumidockStyle::drawFocusMarkOverContent(QPainter& painter, const QRectF& rect, const QPalette& palette)
{
    const QColor band = palette.color(QPalette::Active, QPalette::Window);
    const qreal bandWidth = 2 * focusMarkWidth;
    const qreal inset = bandWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(band, bandWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), focusMarkRadius, focusMarkRadius);
    painter.restore();
    drawFocusMark(painter, rect, palette, band);
}

void LumidockStyle::drawFocusMark(QPainter& painter, const QRectF& rect, const QPalette& palette,
                                  const QColor& background)
{
    const qreal inset = focusMarkWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(focusMarkColor(palette, background), focusMarkWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), focusMarkRadius, focusMarkRadius);
    painter.restore();
}

void LumidockStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    // Fusion's own mark is the faint tint; only a mark the keyboard's move brought is drawn, as Fusion does.
    if (element == PE_FrameFocusRect) {
        if ((option->state & State_KeyboardFocusChange) != 0) {
            // An item of a list says what it lies on: the selection's highlight when it is selected.
            const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
            drawFocusMark(*painter, option->rect, option->palette,
                          focus != nullptr ? focus->backgroundColor : QColor());
        }
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A field shows its focus however it came, as Fusion's frame does: the caret alone is easy to miss.
    if (element == PE_FrameLineEdit && (option->state & State_HasFocus) != 0) {
        drawFocusMark(*painter, option->rect, option->palette);
        return;
    }
    if (element != PE_IndicatorCheckBox || hasKeyboardFocus(*option)) {
        return;
    }
    // Over Fusion's own frame, on the same half-pixel lines; the focus frame is Fusion's.
    const QPalette::ColorGroup group = (option->state & State_Enabled) == 0 ? QPalette::Disabled : QPalette::Active;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(0.5, 0.5);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(checkBoxFrameColor(option->palette, group), 1.0));
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void LumidockStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if ((element == CE_PushButtonBevel || element == CE_TabBarTabShape) && hasKeyboardFocus(*option)) {
        drawFocusMark(*painter, option->rect, option->palette);
    }
}

void LumidockStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox && hasKeyboardFocus(*option)) {
        drawFocusMark(*painter, option->rect, option->palette);
    }
}
