#pragma once

#include <QLabel>

// A status image that also acts when clicked, as the row's remote-control and power-supply icons do. It is clickable
// only while it is made so (setClickable): then it takes keyboard focus, and answers Space and Return as a button
// does; otherwise it is a plain image and clicks pass through to the row.
class ActionImageView final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionImageView)

public:
    explicit ActionImageView(QWidget* parent = nullptr);

    bool isClickable() const { return m_clickable; }
    void setClickable(bool clickable);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_clickable = false;
};
