#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QRectF>
#include <QString>

#include <optional>

// A choice tile of the Bluetooth set-up window: the image at the top, the title below it and an optional subtitle
// at the bottom, all centred, inside a rounded outline that darkens while the tile is pressed. It redraws when the
// pointer enters or leaves.
class BluetoothSetupButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BluetoothSetupButton)

public:
    explicit BluetoothSetupButton(QWidget* parent = nullptr);
    ~BluetoothSetupButton() override;

    const std::optional<QString>& subtitle() const { return m_subtitle; }
    void setSubtitle(const std::optional<QString>& subtitle);
    bool isMouseOver() const { return m_isMouseOver; }

    // The subtitle's font: the title's, not bold, two points smaller.
    QFont subtitleFont() const;

    // Where the parts of the tile go, in its own coordinates (y grows downwards).
    struct Layout {
        std::optional<QRectF> image;
        QRectF title;
        std::optional<QRectF> subtitle;
    };
    static Layout layout(const QRectF& bounds, const std::optional<QSizeF>& imageSize, double titleHeight,
                         const std::optional<double>& subtitleHeight);
    // The tile's colours from the text colour: the subtitle's (the secondary text's, small text that must still read;
    // the text's while pressed), the outline's and the translucent fill's.
    struct Colors {
        QColor subtitle;
        QColor stroke;
        QColor fill;
        bool operator==(const Colors&) const = default;
    };
    static Colors colors(const QColor& textColor, const QColor& secondaryTextColor, bool highlighted);
    // The standard button size, or with a subtitle room for it and the margins around the parts.
    static QSize intrinsicSize(const QSize& standard, const std::optional<QSize>& subtitleSize);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<QSize> subtitleSize() const;

    std::optional<QString> m_subtitle;
    bool m_isMouseOver = false;
};
