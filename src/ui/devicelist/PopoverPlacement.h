#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the popover opens. Under the status item when the tray tells where its icon is: centred on the icon, below it
// when the icon sits in the upper half of the screen (a top panel), above it otherwise (a bottom panel). Trays that
// keep the icon's place to themselves report none; the popover then opens the same way at the place the icon was
// clicked from, taken into the screen's available area (the click was on a panel, which lies outside it). Before any
// click it opens at the end of the edge the desktop's panels keep from the available area (the top right corner on a
// top panel, the bottom right one on a bottom or side panel), or in the top right corner where no panel keeps any.
// Always kept within the screen's available area.
class PopoverPlacement final {
public:
    PopoverPlacement() = delete;

    // `available` is the screen's available area, `screen` the whole of it.
    static QPoint topLeft(QSize popover, const std::optional<QRect>& icon, const std::optional<QPoint>& clickPlace,
                          const QRect& available, const QRect& screen);
};
