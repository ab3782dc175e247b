/*
 * Translates a role number from the bus into words for messages, through a fixed table with a
 * numbered fallback for roles outside it.
 */
#include "tests/support/accessibility/AccessibleRole.h"

#include <QHash>

QString accessibleRoleName(unsigned role)
{
    // Built on the first call and kept for later ones. A role added to the enum without an entry
    // here still works but shows as its number.
    static const QHash<AccessibleRole, QString> names = {
        {AccessibleRole::Alert, QStringLiteral("alert")},
        {AccessibleRole::CheckBox, QStringLiteral("check box")},
        {AccessibleRole::Dialog, QStringLiteral("dialog")},
        {AccessibleRole::Filler, QStringLiteral("filler")},
        {AccessibleRole::Frame, QStringLiteral("frame")},
        {AccessibleRole::ListItem, QStringLiteral("list item")},
        {AccessibleRole::MenuItem, QStringLiteral("menu item")},
        {AccessibleRole::PageTab, QStringLiteral("page tab")},
        {AccessibleRole::PopupMenu, QStringLiteral("popup menu")},
        {AccessibleRole::PushButton, QStringLiteral("push button")},
        {AccessibleRole::Slider, QStringLiteral("slider")},
        {AccessibleRole::TableCell, QStringLiteral("table cell")},
    };
    // The enum's underlying type is unsigned, so casting a number without an enumerator is well
    // defined. 43 gives "push button", 99 gives "role 99".
    return names.value(static_cast<AccessibleRole>(role), QStringLiteral("role %1").arg(role));
}
