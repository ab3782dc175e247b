#pragma once

#include <QColor>

#include <optional>

class LumidockColorPicker;

// What a colour picker asks of its owner (a device row, the colour selection, the general settings tab).
class LumidockColorPickerDelegate {
public:
    virtual ~LumidockColorPickerDelegate() = default;

    // The user picked this colour.
    virtual void colorPickerDidChange(LumidockColorPicker* picker, const QColor& color) = 0;
    // The colour the light would really show for this one; nothing keeps the colour as it is.
    virtual std::optional<QColor> colorPickerNormalizeColor(LumidockColorPicker* picker, const QColor& color) = 0;

protected:
    LumidockColorPickerDelegate() = default;
    LumidockColorPickerDelegate(const LumidockColorPickerDelegate&) = default;
    LumidockColorPickerDelegate& operator=(const LumidockColorPickerDelegate&) = default;
};
