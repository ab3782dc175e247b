#pragma once

#include <QToolButton>

// A button that opens its menu as soon as it is pressed. Assistive tools open the menu through the button's
// "ShowMenu" action (and its "Press" action): the stock accessible object of an instant-popup tool button offers
// only "ShowMenu" and ignores it, which left screen-reader users no way into the menu.
class MenuButton final : public QToolButton {
    Q_OBJECT

public:
    explicit MenuButton(QWidget* parent = nullptr);
};
