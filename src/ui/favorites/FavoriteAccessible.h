#pragma once

#include <QAccessibleWidget>
#include <QColor>

#include <optional>

class LightScene;
class QPainter;

// How assistive technologies see a favourite control (a favourite button or action view): a button named by its
// accessible name, checked while selected, whose value says what it shows, pressed through its press action. The
// controls offer the properties "selected" and "accessibleValue".
class FavoriteAccessible final : public QAccessibleWidget {
public:
    explicit FavoriteAccessible(QWidget* widget);

    // Registers the interface for the favourite controls; once per process, every later call does nothing.
    static void install();
    static void notifyStateChanged(QWidget* control);
    static void notifyValueChanged(QWidget* control);
    // "Scene <name>", the colour as "#RRGGBB", or "Empty".
    static QString describe(const LightScene* scene, const std::optional<QColor>& colour);
    // Keyboard focus shown around the favourite square, as the style draws it for other controls.
    static void drawFocusRing(QPainter& painter, QWidget* control, const QRectF& square);

    QAccessible::State state() const override;
    QString text(QAccessible::Text textType) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
};
