#pragma once

#include <QList>

#include <optional>

class LightDevice;

// How many rows of each height the first rows of the device list take. The list sizes the popover from these counts,
// so every row must be laid out to exactly the height of its kind.
struct RowKindCounts final {
    // A key light or ring light (its power, brightness and temperature controls).
    static constexpr int vantorRowHeight = 135;
    // A strip without scenes (its colour controls besides).
    static constexpr int stranoRowHeight = 167;
    // A strip with scenes (its favourite scenes besides).
    static constexpr int stranoWithScenesRowHeight = 185;
    // The popover grows with its rows up to this many; the rest scrolls.
    static constexpr int countedRows = 4;

    int stranoWithoutScenes = 0;
    int vantor = 0;
    int stranoWithScenes = 0;

    int rows() const { return stranoWithoutScenes + vantor + stranoWithScenes; }
    // The counted rows' heights with `spacing` below each row.
    int height(int spacing) const;

    bool operator==(const RowKindCounts&) const = default;
};

// Counts the first four lights of the list by the height of their row; a light of no known family is not counted,
// and no list counts nothing.
RowKindCounts rowKindCounts(const std::optional<QList<LightDevice*>>& devices);

// The height of the light's row; a light of no known family gets the key light's.
int deviceRowHeight(const LightDevice& device);
