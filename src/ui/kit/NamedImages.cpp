/*
 * Turns a name into an SVG resource, recolours it and renders it to a pixmap. The pixmap()
 * overloads do so at once, by way of QPixmapCache, while icon() returns an engine that calls
 * pixmap() whenever it is asked for one, with the palette's colour of that moment. Both check the
 * name with contains() first; an unknown one gives a null result and is logged once. The SVG texts
 * and the logged names are kept in function statics without a lock, hence the main thread
 * assertions.
 */
#include "ui/kit/NamedImages.h"

#include "foundation/logging/Logger.h"
#include "platform/MainThread.h"
#include "ui/kit/ScaledIconEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QSet>
#include <QSvgRenderer>
#include <QWidget>

#include <cmath>
#include <mutex>

// Resources compiled into a static library register only when asked to, from outside any namespace.
static void registerImageResources()
{
    Q_INIT_RESOURCE(UiImages);
}

namespace {

const QString suffix = QStringLiteral(".svg");
const QByteArray templateColour = QByteArrayLiteral("currentColor");

QString folder()
{
    static std::once_flag registered;
    // Paths are built on folder(), so the resources are registered before the first lookup, and
    // only once even with concurrent callers.
    std::call_once(registered, registerImageResources);
    return QStringLiteral(":/ui/images/");
}

QString pathOf(const QString& name)
{
    return folder() + name + suffix;
}

void logUnknownOnce(const QString& name)
{
    MainThread::assertMainThread("NamedImages");
    static QSet<QString> logged;
    if (!logged.contains(name)) {
        logged.insert(name);
        LD_LOG(Error, UserInterface, QStringLiteral("no image named \"%1\"").arg(name));
    }
}

// The SVG text of a known image, read once.
const QByteArray& source(const QString& name)
{
    MainThread::assertMainThread("NamedImages");
    static QHash<QString, QByteArray> sources;
    auto found = sources.find(name);
    if (found == sources.end()) {
        QFile file(pathOf(name));
        // A file that cannot be opened is remembered as empty text and not tried again. The
        // returned reference lasts until the next insertion, which may move the entries, so
        // callers copy it or use it at once.
        found = sources.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return *found;
}

QString cacheKey(const QString& name, QSize pixels, QColor tint)
{
    // The size is in device pixels, so 16x16 at ratio 2 and 32x32 at ratio 1 share an entry. The
    // tint counts with its alpha, which keeps a translucent rendering apart from an opaque one.
    return QStringLiteral("NamedImages/%1/%2x%3/%4")
        .arg(name)
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(QString::number(tint.rgba64(), 16));
}

QPixmap render(const QString& name, QSize pixels, const QColor& tint)
{
    QByteArray svg = source(name);
    // HexRgb leaves out the alpha, which the painter's opacity applies below to the whole drawing,
    // parts with fixed colours included.
    svg.replace(templateColour, tint.name(QColor::HexRgb).toLatin1());
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the drawing need not cover them all: a square
    // image in 40x20 pixels fills only 20x20.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    painter.setOpacity(tint.alphaF());
    renderer.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

QPalette::ColorGroup groupOf(const QWidget& widget)
{
    if (!widget.isEnabled()) {
        return QPalette::Disabled;
    }
    return widget.isActiveWindow() ? QPalette::Active : QPalette::Inactive;
}

// Draws a named image at whatever size and ratio is asked, its template parts in a palette colour looked up at that
// moment: the icon of a button follows its button's palette without being set again.
class TemplateIconEngine final : public ScaledIconEngine {
public:
    TemplateIconEngine(QString name, const QWidget* paletteSource, QPalette::ColorRole role)
        // Only read: the palette source is never changed through the pointer.
        : m_name(std::move(name)), m_paletteSource(const_cast<QWidget*>(paletteSource)), m_role(role)
    {
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/, qreal scale) override
    {
        return NamedImages::pixmap(m_name, size, scale, colour(mode));
    }

    QIconEngine* clone() const override { return new TemplateIconEngine(*this); }
    QString key() const override { return QStringLiteral("NamedTemplateImage"); }

private:
    TemplateIconEngine(const TemplateIconEngine&) = default;

    QColor colour(QIcon::Mode mode) const
    {
        // The pointer clears itself when the widget is destroyed, so an icon that outlives its
        // widget falls back to the application's palette.
        const QPalette palette = m_paletteSource ? m_paletteSource->palette() : QGuiApplication::palette();
        switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, m_role);
        // The role is ignored here, since a selected item's icon lies on the highlight and has to
        // match the text there.
        case QIcon::Selected:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        case QIcon::Normal:
        case QIcon::Active:
            break;
        }
        return palette.color(QPalette::Active, m_role);
    }

    QString m_name;
    QPointer<QWidget> m_paletteSource;
    QPalette::ColorRole m_role;
};

} // namespace

QPixmap NamedImages::pixmap(const QString& name, QSize logicalSize, qreal devicePixelRatio, std::optional<QColor> tint)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative ratios;
    // infinity needs the check of its own.
    if (logicalSize.isEmpty() || !(devicePixelRatio > 0) || !std::isfinite(devicePixelRatio)) {
        return {};
    }
    if (!contains(name)) {
        logUnknownOnce(name);
        return {};
    }
    const QColor colour = tint && tint->isValid() ? *tint : QColor(Qt::black);
    // Rounded to the nearest pixel: 15 at ratio 1.5 is 22.5 and becomes 23.
    const QSize pixels(qRound(logicalSize.width() * devicePixelRatio), qRound(logicalSize.height() * devicePixelRatio));
    const QString key = cacheKey(name, pixels, colour);
    QPixmap result;
    if (!QPixmapCache::find(key, &result)) {
        result = render(name, pixels, colour);
        QPixmapCache::insert(key, result);
    }
    // Set on hits and new renderings alike, because the cache key does not hold the ratio. The
    // change detaches this copy and leaves the cached pixmap as it was.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QPixmap NamedImages::pixmap(const QString& name, QSize logicalSize, const QWidget& widget, QPalette::ColorRole role)
{
    return pixmap(name, logicalSize, widget.devicePixelRatioF(), widget.palette().color(groupOf(widget), role));
}

QIcon NamedImages::icon(const QString& name, const QWidget* paletteSource, QPalette::ColorRole role)
{
    if (!contains(name)) {
        logUnknownOnce(name);
        return {};
    }
    return QIcon(new TemplateIconEngine(name, paletteSource, role));
}

bool NamedImages::contains(const QString& name)
{
    // A slash is refused so that a name cannot lead out of the image folder or into a subfolder.
    return !name.isEmpty() && !name.contains(u'/') && QFileInfo::exists(pathOf(name));
}

bool NamedImages::isTemplate(const QString& name)
{
    // Checking contains() first keeps unknown names from leaving empty entries in the source
    // cache.
    return contains(name) && source(name).contains(templateColour);
}

QStringList NamedImages::names()
{
    QStringList names;
    const QFileInfoList files = QDir(folder()).entryInfoList({u'*' + suffix}, QDir::Files);
    for (const QFileInfo& file : files) {
        // Strips only the last suffix, so "a.b.svg" gives "a.b", which pathOf() turns back into
        // the same file.
        names.append(file.completeBaseName());
    }
    names.sort();
    return names;
}
