#include "tests/support/accessibility/AccessibleRole.h"

#include <QHash>

QString accessibleRoleName(unsigned role)
{
    static const QHash<AccessibleRole, QString> names = {
        {AccessibleRole::Alert, QStringLiteral("alert")},
        {AccessibleRole::CheckBox, QStringLiteral("check box")},
        {AccessibleRole::Dialog, QStringLiteral("dialog")},
        {AccessibleRole::Filler, QStringLiteral("filler")},
        {AccessibleRole::Frame, QStringLiteral("frame")},
        {AccessibleRole::Label, QStringLiteral("label")},
        {AccessibleRole::MenuItem, QStringLiteral("menu item")},
        {AccessibleRole::Panel, QStringLiteral("panel")},
        {AccessibleRole::PopupMenu, QStringLiteral("popup menu")},
        {AccessibleRole::PushButton, QStringLiteral("push button")},
        {AccessibleRole::Slider, QStringLiteral("slider")},
        {AccessibleRole::Text, QStringLiteral("text")},
        {AccessibleRole::Window, QStringLiteral("window")},
        {AccessibleRole::Entry, QStringLiteral("entry")},
    };
    return names.value(static_cast<AccessibleRole>(role), QStringLiteral("role %1").arg(role));
}
