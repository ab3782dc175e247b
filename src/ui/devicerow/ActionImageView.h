#pragma once

#include <QLabel>

// A status image that also acts when clicked, as the row's remote-control and power-supply icons do: it takes
// keyboard focus, and answers Space and Return as a button does.
class ActionImageView final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionImageView)

public:
    explicit ActionImageView(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
