#pragma once

#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/ColorTemperatureValueTransformer.h"
#include "foundation/transformers/HueValueTransformer.h"
#include "foundation/transformers/SaturationValueTransformer.h"

#include <QtGlobal>

#include <algorithm>

// Which way a step button moves its value.
enum class StepDirection { down, up };

// One step button's arithmetic: a step of the width, kept within the control's range.
template <typename Value> struct StepRange final {
    Value width;
    Value minimum;
    Value maximum;

    Value stepped(Value value, StepDirection direction) const
    {
        return direction == StepDirection::down ? std::max(value - width, minimum) : std::min(value + width, maximum);
    }
};

// The device row's steps: the value transformers' step widths within their ranges. The light's own setters then hold
// a brightness within the light's range.
class DeviceRowSteps final {
public:
    DeviceRowSteps() = delete;

    static constexpr StepRange<qint64> temperature{ColorTemperatureValueTransformer::stepWidth,
                                                   ColorTemperatureValueTransformer::minimumTemperatureValue,
                                                   ColorTemperatureValueTransformer::maximumTemperatureValue};
    static constexpr StepRange<double> hue{HueValueTransformer::stepWidth, HueValueTransformer::minimumHueValue,
                                           HueValueTransformer::maximumHueValue};
    static constexpr StepRange<double> saturation{SaturationValueTransformer::stepWidth,
                                                  SaturationValueTransformer::minimumSaturationValue,
                                                  SaturationValueTransformer::maximumSaturationValue};
    static constexpr StepRange<double> brightness{BrightnessValueTransformer::stepWidth,
                                                  BrightnessValueTransformer::minimumBrightnessValue,
                                                  BrightnessValueTransformer::maximumBrightnessValue};
};
