#include "ui/kit/LumidockStyle.h"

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

} // namespace

LumidockStyle::LumidockStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

LumidockStyle::~LumidockStyle() = default;

QColor LumidockStyle::checkBoxFrameColor(const QPalette& palette, QPalette::ColorGroup group)
{
    return mixed(palette.color(group, QPalette::Window), palette.color(group, QPalette::WindowText), frameShare);
}

void LumidockStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool keyboardFocus =
        (option->state & State_HasFocus) != 0 && (option->state & State_KeyboardFocusChange) != 0;
    if (element != PE_IndicatorCheckBox || keyboardFocus) {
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
