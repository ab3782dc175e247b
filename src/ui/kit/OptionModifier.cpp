/*
 * Tests a modifier set for Ctrl or Alt, while the name given to users is Ctrl alone.
 */
#include "ui/kit/OptionModifier.h"

#include <QCoreApplication>

bool OptionModifier::isHeld(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & (Qt::ControlModifier | Qt::AltModifier)) != 0;
}

QString OptionModifier::keyName()
{
    return QCoreApplication::translate("OptionModifier", "Ctrl", "the key to hold for the alternative of a click");
}
