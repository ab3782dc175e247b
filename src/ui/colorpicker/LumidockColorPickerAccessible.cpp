/*
 * Answers assistive tools that ask for a colour picker's text. Once install() has registered the
 * class with the factory, a query for the Value text is built by valueText() from the picker's
 * colour and mode at that moment. Other queries get the answer of QAccessibleWidget.
 */
#include "ui/colorpicker/LumidockColorPickerAccessible.h"

#include "foundation/colour/ColourHelpers.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/kit/AccessibleFactory.h"

#include <QCoreApplication>

LumidockColorPickerAccessible::LumidockColorPickerAccessible(LumidockColorPicker* picker)
    : QAccessibleWidget(picker, QAccessible::ColorChooser)
{
}

void LumidockColorPickerAccessible::install()
{
    AccessibleFactory::install(AccessibleFactory::of<LumidockColorPicker, LumidockColorPickerAccessible>);
}

QString LumidockColorPickerAccessible::text(QAccessible::Text type) const
{
    if (type != QAccessible::Value) {
        return QAccessibleWidget::text(type);
    }
    // The cast holds because the constructor accepts only a LumidockColorPicker.
    return valueText(*static_cast<const LumidockColorPicker*>(widget()));
}

QString LumidockColorPickerAccessible::valueText(const LumidockColorPicker& picker)
{
    if (!picker.color().isValid()) {
        return QCoreApplication::translate("LumidockColorPicker", "No colour");
    }
    const QString colour = ColourHelpers::hexString(picker.color());
    switch (picker.type()) {
    case LumidockColorPicker::PickerType::rgb:
        return QCoreApplication::translate("LumidockColorPicker", "%1, colour").arg(colour);
    case LumidockColorPicker::PickerType::temperature:
        return QCoreApplication::translate("LumidockColorPicker", "%1, white temperature").arg(colour);
    // An unknown mode adds no words: the hex text alone is the value.
    case LumidockColorPicker::PickerType::unknown:
        break;
    }
    return colour;
}
