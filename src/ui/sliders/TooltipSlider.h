#pragma once

#include "ui/sliders/TooltipSliderCell.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

// A horizontal slider over a floating-point range (0 to 1 unless set) with the interface's own look (see
// TooltipSliderCell): a gradient track, a knob in the colour under it and an optional mark of the largest value
// the light allows. Its value label floats above the knob while the user drags (SliderTooltipManager).
//
// action() is the control's action: sent while the user changes the value (mouse press, each drag, mouse release,
// a key), with currentEvent() telling which, so that a receiver can show, move or hide the value label. A drag that
// the slider's disabling cuts short ends with a release all the same, and one that its hiding cuts short with a
// release from the event loop. Changes made in code send
// valueChanged() only. Every change of the value is announced to assistive tools. Keyboard: the arrow keys move by a
// hundredth of the range (a tick mark when the slider takes only those), Page Up and Page Down by a tenth, Home and End
// to the ends; right-to-left layout puts the minimum at the right.
class TooltipSlider : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TooltipSlider)
    Q_PROPERTY(double value READ doubleValue WRITE setDoubleValue NOTIFY valueChanged)

public:
    enum class EventKind { none, mouseDown, mouseUp, other };

    explicit TooltipSlider(std::unique_ptr<TooltipSliderCell> cell, QWidget* parent = nullptr);
    ~TooltipSlider() override;

    TooltipSliderCell& cell() const { return *m_cell; }

    double minValue() const { return m_cell->minValue(); }
    double maxValue() const { return m_cell->maxValue(); }
    void setRange(double minimum, double maximum);
    double doubleValue() const { return m_cell->doubleValue(); }
    void setDoubleValue(double value);
    void setNumberOfTickMarks(int count) { m_cell->setNumberOfTickMarks(count); }
    void setAllowsTickMarkValuesOnly(bool only) { m_cell->setAllowsTickMarkValuesOnly(only); }
    // A change as the user makes it (assistive tools): snapped to the tick marks where asked, sent as the action.
    void setDoubleValueByUser(double value);
    // The change of one arrow key: a hundredth of the range, or one tick mark where the slider takes only those.
    double keyboardStep() const;

    // The max mark's place as a fraction of the range; 0 or less shows no mark.
    double maxStop() const { return m_maxStop; }
    void setMaxStop(double maxStop);
    const std::optional<QString>& maxStopLabel() const { return m_maxStopLabel; }
    void setMaxStopLabel(const std::optional<QString>& label);
    void updateMaxStopMark();
    void removeMaxStop();

    // The text of the floating value label: here the value with six decimals.
    virtual QString tooltipValue() const;

    // The kind of user input being handled while action() is sent; none otherwise.
    EventKind currentEvent() const { return m_currentEvent; }
    // Whether the user is dragging the knob, from the press of the mouse to its release.
    bool isTracking() const { return m_tracking; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The fonts of the small texts: the value label's, and with a negative change the max mark's.
    static QFont smallSystemFont(double pointSizeChange = 0.0);

signals:
    void valueChanged(double value);
    void action(TooltipSlider* sender);

protected:
    // The value in the light's unit: the reverse of the named value transformer, when it gives a number.
    std::optional<double> lightValue(const QString& transformerName) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sendPendingRelease();
    // A change by the user: snapped to the tick marks where asked, then the action with the event's kind.
    void userChange(double value, EventKind kind, bool sendUnchanged);
    void sendAction(EventKind kind);

    std::unique_ptr<TooltipSliderCell> m_cell;
    double m_maxStop = -1.0;
    std::optional<QString> m_maxStopLabel;
    EventKind m_currentEvent = EventKind::none;
    bool m_tracking = false;
    // A drag ended by hiding the slider, whose release is still to be sent.
    bool m_releasePending = false;
};
