/*
 * Checks the text each slider shows for its value: percent, kelvin, degrees, lux or a bare number.
 * The fixture fixes the default locale for each test; a test then makes a slider, sets its range
 * where needed, then its value, and compares tooltipValue().
 */
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/ColorTemperatureSlider.h"
#include "ui/sliders/HueSlider.h"
#include "ui/sliders/HueSliderCell.h"
#include "ui/sliders/SaturationSlider.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

class LightSliderTooltip : public ::testing::Test {
protected:
    // The locale is global to the process. It is pinned so that a decimal sign, as in "180.0°",
    // does not depend on the machine, and TearDown puts the old one back for the tests that
    // follow.
    void SetUp() override
    {
        m_previous = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

TEST_F(LightSliderTooltip, ShowsTheValueInTheLightsOwnTerms)
{
    struct Case {
        const char* name;
        // A factory and not a slider, so each row starts with a fresh one that nothing has
        // changed.
        std::function<std::unique_ptr<TooltipSlider>()> make;
        double value;
        QString expected;
    };
    const auto brightness = [] { return std::make_unique<BrightnessSlider>(); };
    const auto temperature = [] { return std::make_unique<ColorTemperatureSlider>(); };
    const auto hue = [] { return std::make_unique<HueSlider>(); };
    const auto saturation = [] { return std::make_unique<SaturationSlider>(); };
    // The same 0.555 shows both ways of reaching a percentage: brightness rounds 55.5 up to 56,
    // saturation cuts it down to 55.
    const Case cases[] = {
        {"brightness 0", brightness, 0.0, QStringLiteral("0%")},
        {"brightness 1", brightness, 1.0, QStringLiteral("100%")},
        {"brightness rounds", brightness, 0.555, QStringLiteral("56%")},
        {"temperature 0", temperature, 0.0, QStringLiteral("7000K")},
        // 0.5 is mired 243, 4115 K, shown as 4100K.
        {"temperature 0.5", temperature, 0.5, QStringLiteral("4100K")},
        {"temperature 1", temperature, 1.0, QStringLiteral("2900K")},
        {"hue 0 is the minimum degree", hue, 0.0, QStringLiteral("1.0°")},
        {"hue 0.5", hue, 0.5, QStringLiteral("180.0°")},
        {"hue 1", hue, 1.0, QStringLiteral("360.0°")},
        {"saturation truncates", saturation, 0.555, QStringLiteral("55%")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TooltipSlider> slider = c.make();
        slider->setDoubleValue(c.value);
        EXPECT_EQ(slider->tooltipValue(), c.expected);
    }
}

TEST_F(LightSliderTooltip, LuxModeShowsTheValueInLux)
{
    BrightnessSlider slider;
    slider.setLuxMode(true);
    slider.setRange(40, 1000);
    // In lux mode the value is not turned into a percentage: 399.6 itself is rounded to 400.
    slider.setDoubleValue(399.6);
    EXPECT_EQ(slider.tooltipValue(), QStringLiteral("400 Lux"));
}

TEST_F(LightSliderTooltip, BaseSliderShowsSixDecimals)
{
    // Even with a hue cell the text is a bare number, not degrees: the unit comes from the slider
    // class and not from its cell.
    TooltipSlider slider(std::make_unique<HueSliderCell>());
    slider.setDoubleValue(0.5);
    EXPECT_EQ(slider.tooltipValue(), QStringLiteral("0.500000"));
}

TEST_F(LightSliderTooltip, ValueOutsideTheTransformersRangeShowsNothing)
{
    // A slider given a wider range than the transformers' 0…1 has values they do not convert.
    ColorTemperatureSlider temperature;
    // The range is widened first, so that 2 lies within it when the value is set.
    temperature.setRange(0, 2);
    temperature.setDoubleValue(2);
    // The reverse conversion's fallback (mired 0) has no kelvin.
    EXPECT_EQ(temperature.tooltipValue(), QString());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
