#pragma once

#include <QString>

// Numbers as the controls show them, the same on every system whatever its locale: a full stop before the
// fraction, no group separators, halves rounded away from zero, and never a "-0".
//
// Every text a user sees goes through Qt's translation: tr() in a QObject, else QCoreApplication::translate with the
// control's class name as context, or a TextContext (ui/kit/TextContext.h) that names it once for a file. Texts keyed
// by their English wording pass the translator's note as the disambiguation (tr("Delete", "delete favorite color alert
// button")); texts under a symbolic key pass the key as source text and carry the English wording in a //: translator
// comment. Placeholders are Qt's numbered ones, filled with arg(): a "%@" or "%d" of the original wording becomes %1,
// %2 in order.
class UiText final {
public:
    UiText() = delete;

    // The value with exactly `decimals` digits after the point (0 to 6; others are clamped). A value that is not
    // finite reads "0" (the controls never show one; the guard keeps bad input from printing "nan").
    static QString number(double value, int decimals);

    // A fraction of 1 as a whole percentage: 0.5 is "50%", 0.004 is "0%", 1.2 is "120%".
    static QString percent(double fraction);
};
