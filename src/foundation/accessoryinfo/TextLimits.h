#pragma once

#include <QtGlobal>

// How long the texts a light reports about itself may be. Real serial numbers are about a dozen characters and
// display names a few dozen; what a device on the network sends beyond these lengths is never kept, since the names
// end up in the settings file and the log. A longer serial number makes the accessory info fail to decode (cut short,
// it could name another light); the other texts are cut.
struct TextLimits final {
    TextLimits() = delete;

    static constexpr qsizetype maximumSerialNumberLength = 64;
    static constexpr qsizetype maximumTextLength = 128;
};
