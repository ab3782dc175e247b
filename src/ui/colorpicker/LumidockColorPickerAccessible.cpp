#include "ui/colorpicker/LumidockColorPickerAccessible.h"

#include "foundation/colour/ColourHelpers.h"
#include "ui/colorpicker/LumidockColorPicker.h"

#include <QCoreApplication>

namespace {

QAccessibleInterface* pickerFactory(const QString& /*className*/, QObject* object)
{
    if (auto* picker = qobject_cast<LumidockColorPicker*>(object)) {
        return new LumidockColorPickerAccessible(picker);
    }
    return nullptr;
}

} // namespace

LumidockColorPickerAccessible::LumidockColorPickerAccessible(LumidockColorPicker* picker)
    : QAccessibleWidget(picker, QAccessible::ColorChooser)
{
}

void LumidockColorPickerAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(pickerFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString LumidockColorPickerAccessible::text(QAccessible::Text type) const
{
    if (type != QAccessible::Value) {
        return QAccessibleWidget::text(type);
    }
    return valueText(*static_cast<const LumidockColorPicker*>(widget()));
}

QString LumidockColorPickerAccessible::valueText(const LumidockColorPicker& picker)
{
    const QString colour = picker.color().isValid() ? ColourHelpers::hexString(picker.color()) : QString();
    switch (picker.type()) {
    case LumidockColorPicker::PickerType::rgb:
        return QCoreApplication::translate("LumidockColorPicker", "%1, colour").arg(colour);
    case LumidockColorPicker::PickerType::temperature:
        return QCoreApplication::translate("LumidockColorPicker", "%1, white temperature").arg(colour);
    case LumidockColorPicker::PickerType::unknown:
        break;
    }
    return colour;
}
