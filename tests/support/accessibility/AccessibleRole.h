#pragma once

#include <QString>

// The roles and states of the AT-SPI protocol that the tests look for, with the protocol's raw values (a role is a
// number on the bus; states are bits of two 32-bit words).
enum class AccessibleRole : unsigned {
    Alert = 2,
    CheckBox = 7,
    Dialog = 16,
    Filler = 20,
    Frame = 23,
    ListItem = 32,
    MenuItem = 35,
    PageTab = 37,
    PopupMenu = 41,
    PushButton = 43,
    Slider = 51,
    TableCell = 56,
};

enum class AccessibleState : unsigned {
    Active = 1,
    Checked = 4,
    Focusable = 11,
    Focused = 12,
    Selected = 23,
    Sensitive = 24,
    Showing = 25,
};

// How one object stands to others, as the protocol numbers it: a label is the label for the control it names.
enum class AccessibleRelation : unsigned {
    LabelFor = 1,
};

// The role as screen readers name it ("check box"), or its number for one the tests do not name.
QString accessibleRoleName(unsigned role);
