#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class SliderTooltipTextField;
class Timer;
class TooltipSlider;

// Shows a slider's value in a label that floats 30 points above the knob while the user drags, or beside the knob on
// the slider's own line where other controls take the room above: the label appears (fading in over 0.2 s) on the
// mouse press, follows the knob and its value on every drag, and fades out and goes on the release. Value changes from
// the keyboard or from code create no label, but move and update a label that is shown; a label fading out goes as it
// would have gone, and a press during its fade-out starts with a new one. One manager serves every slider of a hosting
// view (a device row, a settings tab), into which it puts the label; it holds the view weakly and the label strongly.
// Main thread only.
class SliderTooltipManager final {
public:
    SliderTooltipManager(QWidget* viewForTooltip, Clock& clock);
    ~SliderTooltipManager();
    SliderTooltipManager(const SliderTooltipManager&) = delete;
    SliderTooltipManager& operator=(const SliderTooltipManager&) = delete;

    // The one entry: called from the slider's action on every change by the user.
    void show(TooltipSlider* slider);
    void beginTooltip(TooltipSlider* slider);
    void updateTooltip(TooltipSlider* slider);
    void hideTooltip();

    QWidget* viewForTooltip() const { return m_viewForTooltip; }
    SliderTooltipTextField* sliderTooltip() const;

    static constexpr std::chrono::milliseconds fadeDuration{200};

private:
    // Moves the label's opacity to the target over the fade duration, then runs the completion. The completion of
    // a fade it replaces runs at once.
    void fade(double target, std::function<void()> completion);
    void fadeStep();
    // Ends the fade under way, running its completion.
    void finishFade();
    void placeLabel(TooltipSlider* slider);
    // Whether a showing widget of the view other than the slider, its ancestors and the label lies in the area.
    bool coversOtherWidgets(const QRectF& area, const TooltipSlider& slider) const;

    QPointer<QWidget> m_viewForTooltip;
    QPointer<SliderTooltipTextField> m_sliderTooltip;
    // The label's offsets from the slider's top-left corner (its top and its left edge), while it is attached.
    std::optional<double> m_tooltipTopConstraint;
    std::optional<double> m_tooltipLeftConstraint;

    std::unique_ptr<Timer> m_fadeTimer;
    double m_fadeFrom = 0.0;
    double m_fadeTarget = 0.0;
    std::chrono::milliseconds m_fadeElapsed{0};
    std::function<void()> m_fadeCompletion;
};
