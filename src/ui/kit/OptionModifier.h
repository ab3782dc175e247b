#pragma once

#include <QString>
#include <Qt>

// The one modifier that changes what a click or a drag does, the way the lights' other desktop uses its Option key:
// held while changing a light it inverts "LinkAccessoryControls" for that change (the light alone, or every light of
// its kind), held while clicking the tray icon it switches all lights, held while clicking "Update Firmware…" it lets
// the user choose the image file.
//
// On Linux it is Ctrl: window managers take Alt-click and Alt-drag for moving windows, so Alt rarely reaches the
// program. Alt still counts where it does arrive. Every place that reads the modifier asks here, with the modifiers
// of the input being handled (HandledInput), never Qt's record of the last input.
class OptionModifier final {
public:
    OptionModifier() = delete;

    // Whether the modifiers hold it.
    static bool isHeld(Qt::KeyboardModifiers modifiers);
    // Its key as the interface names it where it tells the user to hold it: "Ctrl".
    static QString keyName();
};
