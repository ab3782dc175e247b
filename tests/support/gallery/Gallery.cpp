/*
 * Turns a GallerySample into two PNG files. renderSample() makes the widget, shows it off screen,
 * sizes it and paints it at scales 1 and 2, returning an error text at the first failure.
 * fillSample() serves factories that wrap a control in a host widget.
 */
#include "tests/support/gallery/Gallery.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Sample names become file names: anything but letters, digits, ".", "-" and "_" turns into "_".
QString fileNameOf(const QString& name)
{
    QString safe = name;
    for (QChar& c : safe) {
        // Only ASCII passes: "focus mark, tab strip" becomes "focus_mark__tab_strip". Names that
        // differ only in replaced characters share one file.
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'.' || c == u'-' || c == u'_';
        if (!plain) {
            c = u'_';
        }
    }
    return safe;
}

} // namespace

void fillSample(QWidget& sample, QWidget& control)
{
    auto* layout = new QVBoxLayout(&sample);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&control);
}

QString renderSample(const GallerySample& sample, const QString& folder)
{
    std::unique_ptr<QWidget> widget = sample.make ? sample.make() : nullptr;
    if (!widget) {
        return QStringLiteral("%1: no widget").arg(sample.name);
    }
    // Must be set before show(), which is still needed for the layout to become active.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->show();
    widget->resize(sample.size.isEmpty() ? widget->sizeHint() : sample.size);
    if (sample.keyboardFocus) {
        // Active, its focus widget takes the focus; the mark is drawn for a focus that came by the keyboard.
        QApplication::setActiveWindow(widget.get());
        widget->setAttribute(Qt::WA_KeyboardFocusChange);
    }
    if (widget->size().isEmpty()) {
        return QStringLiteral("%1: empty size").arg(sample.name);
    }
    for (const int scale : {1, 2}) {
        // At scale 2 a widget of 260 by 90 gets 520 by 180 pixels, while the ratio keeps its
        // painting coordinates unchanged.
        QPixmap image(widget->size() * scale);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        widget->render(&image);
        const QString path =
            QDir(folder).filePath(QStringLiteral("%1@%2x.png").arg(fileNameOf(sample.name)).arg(scale));
        if (!image.save(path)) {
            return QStringLiteral("%1: could not write %2").arg(sample.name, path);
        }
    }
    return {};
}
