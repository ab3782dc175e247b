#include "ui/kit/OptionModifier.h"

#include <QCoreApplication>
#include <QGuiApplication>

bool OptionModifier::isHeld(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & (Qt::ControlModifier | Qt::AltModifier)) != 0;
}

bool OptionModifier::isHeld()
{
    return isHeld(QGuiApplication::keyboardModifiers());
}

QString OptionModifier::keyName()
{
    return QCoreApplication::translate("OptionModifier", "Ctrl", "the key to hold for the alternative of a click");
}
