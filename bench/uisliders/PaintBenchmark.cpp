// One frame of the custom-painted controls drawn at scale 2, as on a HiDPI screen: each should take well under a
// millisecond, since a drag redraws the slider (and a picker drag the field) on every mouse move.

#include "platform/SystemClock.h"
#include "platform/UserDefaults.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/colorpicker/LumidockColorWell.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/ColorTemperatureSlider.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qreal scale = 2.0;

// Times clearing and rendering only: the caller sets up the widget beforehand, and the image is
// allocated once, in physical pixels. A 220 by 21 slider gets a 440 by 42 image.
void paintFrames(benchmark::State& state, QWidget& widget)
{
    QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, painting uses logical coordinates and fills the whole image; without it
    // the widget would cover only the top left quarter, at scale 1.
    image.setDevicePixelRatio(scale);
    for (auto _ : state) {
        // Cleared for each frame, since translucent pixels would otherwise build up over the
        // previous one.
        image.fill(Qt::transparent);
        widget.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_PaintColorTemperatureSlider(benchmark::State& state)
{
    ColorTemperatureSlider slider;
    slider.resize(220, 21);
    slider.setDoubleValue(0.4);
    paintFrames(state, slider);
}
BENCHMARK(BM_PaintColorTemperatureSlider)->Unit(benchmark::kMicrosecond);

// The value 0.5 lies below the stop at 0.6, so the two positions do not coincide, and the label
// adds text to the frame.
void BM_PaintBrightnessSliderWithMaxMark(benchmark::State& state)
{
    BrightnessSlider slider;
    slider.resize(220, 45);
    slider.setBaseColor(QColor::fromHsvF(0.6f, 0.8f, 1.0f));
    slider.setDoubleValue(0.5);
    slider.setMaxStop(0.6);
    slider.setMaxStopLabel(QStringLiteral("MAX"));
    paintFrames(state, slider);
}
BENCHMARK(BM_PaintBrightnessSliderWithMaxMark)->Unit(benchmark::kMicrosecond);

// Runs once per colour mode: argument 0 stores mode 1 and argument 1 stores mode 2.
void BM_PaintColorPicker(benchmark::State& state)
{
    // Declared first so that the folder outlives the defaults and the picker that use it; it also
    // keeps the benchmark out of the user's own settings.
    QTemporaryDir folder;
    SystemClock clock;
    UserDefaults defaults(folder.filePath(QStringLiteral("bench.conf")), clock);
    LumidockColorPicker picker(defaults);
    picker.resize(239, 80);
    // The stored mode of the light: 1 RGB, 2 white temperature.
    defaults.setValue(QStringLiteral("colorPickerType-L1"), state.range(0) == 0 ? 1 : 2);
    // The identifier matches the suffix of the key stored above, and is given only after the mode
    // is in place.
    picker.setDeviceIdentifier(QStringLiteral("L1"));
    picker.colorWell()->setColor(Qt::red);
    picker.setColor(QColor::fromHsvF(0.55f, 0.4f, 1.0f), false, false);
    paintFrames(state, picker);
}
BENCHMARK(BM_PaintColorPicker)->Arg(0)->Arg(1)->ArgName("temperature")->Unit(benchmark::kMicrosecond);

} // namespace

// The platform is chosen before the application object exists, because Qt reads the variable while
// constructing it; a platform set by the caller wins. QApplication takes its own options out of
// the arguments before the benchmark library parses the rest.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
