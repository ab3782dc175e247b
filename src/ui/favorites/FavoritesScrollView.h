#pragma once

#include <QScrollArea>

// The scroll view that hosts a row of favourites: never shows scrollers, ignores the wheel and the trackpad (only
// its host scrolls it), takes no keyboard focus of its own (its favourites do), and by default lays its content on a
// pill-shaped background, centred on a 32-point-high band with 20 points at the sides.
class FavoritesScrollView final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FavoritesScrollView)

public:
    static constexpr int contentHeight = 32;
    static constexpr int sideInset = 20;

    explicit FavoritesScrollView(QWidget* parent = nullptr);
    ~FavoritesScrollView() override;

    // Takes the row of favourites as its content, which lets whatever lies behind it show through: the pill, or the
    // window around the view (a scroll area otherwise has its content fill itself with the window's colour, a box on
    // any other background).
    void setFavoritesView(QWidget* view);

    bool drawsOvalBackground() const { return m_drawsOvalBackground; }
    void setDrawsOvalBackground(bool draws);

    bool hasVerticalScroller() const { return false; }
    bool hasHorizontalScroller() const { return false; }

    // The margins around the content for the view's height: a band of contentHeight centred vertically.
    struct Insets {
        int top;
        int left;
        int bottom;
        int right;
        bool operator==(const Insets&) const = default;
    };
    static Insets contentInsets(int height);
    // The pill: the bounds with both radii half their height.
    static double pillRadius(const QRectF& bounds) { return bounds.height() / 2.0; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void layoutContent();
    void paintBackground();

    bool m_drawsOvalBackground = true;
};
