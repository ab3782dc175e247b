#pragma once

#include "ui/sliders/TooltipSlider.h"

#include <QString>

#include <functional>

// The program's slider for a whole number in a range (a scene step's seconds, a scene's speed in milliseconds): it
// takes only whole numbers, one per arrow key, and says its value as its owner writes it ("4s"), to the floating
// label and to screen readers alike.
class IntegerSlider final : public TooltipSlider {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IntegerSlider)

public:
    explicit IntegerSlider(QWidget* parent = nullptr);

    int minimum() const;
    int maximum() const;
    // A reversed range reads as the minimum alone.
    void setRange(int minimum, int maximum);
    int value() const;
    // Kept within the range; sends valueChanged() but not action(), as every change made in code.
    void setValue(int value);

    // How the value is written for people; the number alone until set.
    void setValueText(std::function<QString(int)> text);
    QString tooltipValue() const override;

private:
    std::function<QString(int)> m_valueText;
};
