/*
 * Answers the accessibility framework by asking the slider at each call, so no copy of the value
 * or range is held here that could go stale, and sends changes back through the slider's user
 * path.
 */
#include "ui/sliders/TooltipSliderAccessible.h"

#include "ui/kit/AccessibleFactory.h"
#include "ui/sliders/TooltipSlider.h"

TooltipSliderAccessible::TooltipSliderAccessible(TooltipSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider)
{
}

void TooltipSliderAccessible::install()
{
    AccessibleFactory::install(AccessibleFactory::of<TooltipSlider, TooltipSliderAccessible>);
}

void* TooltipSliderAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface) {
        // The value interface is the second base class, so its address can differ from this
        // object's; the cast must happen before the pointer becomes untyped.
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString TooltipSliderAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value) {
        return slider()->tooltipValue();
    }
    return QAccessibleWidget::text(type);
}

QVariant TooltipSliderAccessible::currentValue() const
{
    return slider()->doubleValue();
}

void TooltipSliderAccessible::setCurrentValue(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Input that does not convert is dropped: the string "0.5" is accepted, while "abc" leaves the
    // slider unchanged.
    if (ok) {
        slider()->setDoubleValueByUser(number);
    }
}

QVariant TooltipSliderAccessible::maximumValue() const
{
    return slider()->maxValue();
}

QVariant TooltipSliderAccessible::minimumValue() const
{
    return slider()->minValue();
}

QVariant TooltipSliderAccessible::minimumStepSize() const
{
    return slider()->keyboardStep();
}

TooltipSlider* TooltipSliderAccessible::slider() const
{
    return static_cast<TooltipSlider*>(widget());
}
