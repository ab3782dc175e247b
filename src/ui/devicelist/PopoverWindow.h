#pragma once

#include <QFrame>

// The popover's window: a frameless popup that closes when the user clicks elsewhere or presses Escape, and says so.
class PopoverWindow final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopoverWindow)

public:
    explicit PopoverWindow(QWidget* parent = nullptr);
    ~PopoverWindow() override;

    // Whether a mouse press outside the popup closed it (not Escape, a toggle or another window coming to the front).
    bool closedByPressElsewhere() const { return m_closedByPressElsewhere; }

signals:
    // The popup has been hidden, by whatever means.
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_closedByPressElsewhere = false;
};
