#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QProgressBar;

// Small helpers the windows, rows and tabs share.
class ViewHelpers final {
public:
    ViewHelpers() = delete;

    // Puts the child into the container edge to edge (less the insets), on top of the container's other children,
    // following its size: overlays and tab contents. A container without a layout gets a FillLayout, so its size
    // hint includes the child's; over a container with a layout of another kind the child lies on top of what that
    // layout arranges. A child that is the container or one of its ancestors is refused and logged: it is not
    // moved.
    static bool fill(QWidget& container, QWidget& child, const QMargins& insets = {});

    // A progress bar without a range or text: it shows that work goes on, not how far it got. The accessible name
    // says what it waits for.
    static QProgressBar* busyIndicator(const QString& accessibleName, QWidget* parent = nullptr);

    // Every descendant widget of the type, depth first, each before its own descendants; never the widget itself.
    template <typename T> static QList<T*> allSubviews(const QWidget& widget)
    {
        QList<T*> found;
        collect<T>(widget, found);
        return found;
    }

    // The image with its colour replaced by the tint where it is a template image (its shape and alpha kept); any
    // other image unchanged.
    static QPixmap tinted(const QPixmap& image, const QColor& tint, bool isTemplate = true);

    // A lit power button's image: the symbol (drawn dark grey) over a plate of the colour, a rectangle inset half a
    // point with corners of 3 points. A null symbol gives a null image.
    static QPixmap symbolOnPlate(const QPixmap& symbol, const QColor& plate);
    // A power button's icon, drawn each time it is painted: the named template image alone in the palette source's
    // button text colour (its disabled text colour on a disabled button) while there is no plate, so that it follows
    // a change of palette; else the image in dark grey on the plate, at half strength on a disabled button, as the
    // other controls fade. A null icon for an unknown image.
    static QIcon powerIcon(const QString& imageName, const std::optional<QColor>& plate, const QWidget* paletteSource);

    // "<short version> (<build>)" from an information map with the keys "CFBundleShortVersionString" and
    // "CFBundleVersion"; a value that is not a text counts as "1.0" and "0". None when either key is missing.
    static std::optional<QString> versionBuildString(const QVariantMap& info);

private:
    template <typename T> static void collect(const QWidget& widget, QList<T*>& found)
    {
        for (QObject* child : widget.children()) {
            auto* childWidget = qobject_cast<QWidget*>(child);
            if (childWidget == nullptr) {
                continue;
            }
            if (auto* match = qobject_cast<T*>(childWidget)) {
                found.append(match);
            }
            collect<T>(*childWidget, found);
        }
    }
};
