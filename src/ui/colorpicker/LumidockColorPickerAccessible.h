#pragma once

#include <QAccessibleWidget>

class LumidockColorPicker;

// What assistive tools see of a colour picker: a colour chooser whose value is the colour it shows ("#RRGGBB") and
// its mode.
class LumidockColorPickerAccessible final : public QAccessibleWidget {
public:
    explicit LumidockColorPickerAccessible(LumidockColorPicker* picker);

    // Makes the accessibility framework use this class for every colour picker; once per process.
    static void install();

    QString text(QAccessible::Text type) const override;
    // The value text: "#RRGGBB, colour" or "#RRGGBB, white temperature" by the picker's mode.
    static QString valueText(const LumidockColorPicker& picker);
};
