#pragma once

#include <QFrame>

// The popover's window: a frameless popup that closes when the user clicks elsewhere or presses Escape, and says so.
class PopoverWindow final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopoverWindow)

public:
    explicit PopoverWindow(QWidget* parent = nullptr);
    ~PopoverWindow() override;

signals:
    // The popup has been hidden, by whatever means.
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
};
