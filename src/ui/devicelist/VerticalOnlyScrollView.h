#pragma once

#include <QScrollArea>

// A scroll view that scrolls vertically only and hands every wheel event with a horizontal part on to the widget
// around it as well, so that a sideways swipe over the list still reaches the enclosing views.
class VerticalOnlyScrollView final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VerticalOnlyScrollView)

public:
    explicit VerticalOnlyScrollView(QWidget* parent = nullptr);
    ~VerticalOnlyScrollView() override;

protected:
    void wheelEvent(QWheelEvent* event) override;
};
