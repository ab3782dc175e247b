#pragma once

#include <QToolButton>

class QMenu;

// A button that opens its menu as soon as it is pressed. Assistive tools open the menu through the button's
// "ShowMenu" action (and its "Press" action): the stock accessible object of an instant-popup tool button offers
// only "ShowMenu" and ignores it, which left screen-reader users no way into the menu.
//
// Its own text ("…") says that a menu follows, so it draws no menu arrow beside it, which squeezed both into the
// button.
class MenuButton final : public QToolButton {
    Q_OBJECT

public:
    explicit MenuButton(QWidget* parent = nullptr);

    // As QToolButton's, and the button forgets the pointer's hover when the menu closes with the pointer elsewhere:
    // the open menu takes the pointer's moves, so the button never learns that the pointer left it, and would stay
    // drawn raised until the pointer crossed it again.
    void setMenu(QMenu* menu);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void menuClosed();
};
