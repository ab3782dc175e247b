#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

// The geometry of the tooltip sliders, as pure functions of rectangles and numbers, in the control's coordinates.
// "Flipped" coordinates grow downwards, as a widget's do. The track and the knob start from a toolkit default (a thin
// bar across the control and a round knob) and are then shaped by the slider's own rules: a taller, rounded track and
// a knob that never leaves the control.
class SliderGeometry final {
public:
    SliderGeometry() = delete;

    struct MaxStopMark {
        // A line one point wide below the track.
        QRectF mark;
        // The room for the mark's label, centred under it.
        QRectF label;
    };

    // A widget draws nothing outside its bounds, so the track and the knob keep to a band along the top of the
    // control, 21 points high at most, and a control made taller leaves the room below for the max mark and its
    // label.
    static QSizeF trackBand(QSizeF bounds);
    static constexpr double trackBandHeight = 21.0;
    static constexpr double maxStopRoom = 24.0;

    // The default bar: 4 points high across the band, 2 points in from each side, centred vertically so that the
    // slider's track (barRect) is centred too.
    static QRectF defaultBarRect(QSizeF band);
    // The default knob: a 20-point square at the value's fraction of the way along the control (from the right in
    // right-to-left layout), centred vertically.
    static QRectF defaultKnobRect(QSizeF band, double fraction, bool rightToLeft);
    // The fraction of the range at a horizontal position: the inverse of defaultKnobRect for the knob's centre,
    // limited to 0…1.
    static double fractionAt(double x, QSizeF bounds, bool rightToLeft);
    static constexpr double defaultKnobSide = 20.0;

    // The track: at least 10 points high, moved so that a thin bar grows around its middle.
    static QRectF barRect(QRectF defaultBar, bool flipped);
    // The knob: the largest square the default knob holds, no taller than the band, moved inside the band's width
    // and inset by 2 points.
    static QRectF knobRect(QRectF defaultKnob, QSizeF band);
    // The mark of the largest value the light allows, at maxStop (a fraction of the range) along the track; nothing
    // for maxStop <= 0.
    static std::optional<MaxStopMark> maxStopMark(QRectF bar, bool flipped, double maxStop, double range);

    // Where a slider's floating value label goes when the room above the slider is taken: on the slider's own line,
    // level with the knob and beside it, right of it where the label fits there, else left of it where it fits there,
    // else on the side with more room; so it hides neither the knob nor what lies above or below the slider. In the
    // slider's coordinates.
    static QRectF labelBesideKnob(QRectF knob, QSizeF label, double sliderWidth);
    static constexpr double labelGap = 4.0;

    // The rectangle moved (not resized, unless it is larger) so that it lies inside the bounds.
    static QRectF clampedInto(QRectF rect, QRectF bounds);
};
