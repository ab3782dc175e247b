#pragma once

#include <QColor>
#include <QWidget>

// The picker's swatch: the colour its owner shows, always at full brightness, in a rectangle outlined as a favourite
// colour is. It ignores clicks: colours are chosen in the picker's field.
class LumidockColorWell final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LumidockColorWell)

public:
    explicit LumidockColorWell(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    // The colour with its hue and saturation at full brightness, opaque; the colour as it is when it has no RGB form.
    QColor displayColor() const;

signals:
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor m_color;
};
