#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the popover opens. Under the status item when the tray tells where its icon is: centred on the icon, below it
// when the icon sits in the upper half of the screen (a top panel), above it otherwise (a bottom panel). Trays that
// keep the icon's place to themselves report none; the popover then opens the same way at the pointer, which has
// just clicked the icon, or in the screen's top right corner when the pointer is not on the screen. Always kept
// within the screen's available area.
class PopoverPlacement final {
public:
    PopoverPlacement() = delete;

    static QPoint topLeft(QSize popover, const std::optional<QRect>& icon, const std::optional<QPoint>& pointer,
                          const QRect& screen);
};
