#pragma once

#include <QFrame>
#include <QPoint>

#include <optional>

// The popover's window: a frameless popup that closes when the user clicks elsewhere or presses Escape, and says so.
class PopoverWindow final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopoverWindow)

public:
    explicit PopoverWindow(QWidget* parent = nullptr);
    ~PopoverWindow() override;

    // A mouse press outside the popup, which closed it.
    struct Press {
        Qt::MouseButton button;
        QPoint globalPosition;
    };
    // The press outside the popup that closed it; none when it closed another way (Escape, a toggle, another window
    // coming to the front).
    const std::optional<Press>& closingPress() const { return m_closingPress; }
    bool closedByPressElsewhere() const { return m_closingPress.has_value(); }

signals:
    // The popup has been hidden, by whatever means.
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::optional<Press> m_closingPress;
};
