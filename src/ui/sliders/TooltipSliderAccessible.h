#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class TooltipSlider;

// What assistive tools see of a tooltip slider: a slider whose value is its floating-point value and whose value
// text is the text of its value label (56%, 4100K), settable like the user sets it (with the control's action).
class TooltipSliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TooltipSliderAccessible(TooltipSlider* slider);

    // Makes the accessibility framework use this class for every tooltip slider; once per process.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    TooltipSlider* slider() const;
};
