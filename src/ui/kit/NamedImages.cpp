#include "ui/kit/NamedImages.h"

#include "foundation/logging/Logger.h"
#include "platform/MainThread.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>

#include <cmath>
#include <mutex>

// Resources compiled into a static library register only when asked to, from outside any namespace.
static void registerImageResources()
{
    Q_INIT_RESOURCE(UiImages);
}

namespace {

const QString suffix = QStringLiteral(".svg");

QString folder()
{
    static std::once_flag registered;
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

QString cacheKey(const QString& name, QSize pixels, const std::optional<QColor>& tint)
{
    return QStringLiteral("NamedImages/%1/%2x%3/%4")
        .arg(name)
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(tint ? QString::number(tint->rgba64(), 16) : QString());
}

QImage render(const QString& path, QSize pixels, const std::optional<QColor>& tint)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    renderer.render(&painter);
    if (tint) {
        // Source-in keeps the coverage of the shapes and takes the colour, and the tint's own alpha, from the fill.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), *tint);
    }
    return image;
}

} // namespace

QPixmap NamedImages::pixmap(const QString& name, QSize logicalSize, qreal devicePixelRatio, std::optional<QColor> tint)
{
    if (logicalSize.isEmpty() || !(devicePixelRatio > 0) || !std::isfinite(devicePixelRatio)) {
        return {};
    }
    if (!contains(name)) {
        logUnknownOnce(name);
        return {};
    }
    const QSize pixels(qRound(logicalSize.width() * devicePixelRatio), qRound(logicalSize.height() * devicePixelRatio));
    const QString key = cacheKey(name, pixels, tint);
    QPixmap result;
    if (!QPixmapCache::find(key, &result)) {
        result = QPixmap::fromImage(render(pathOf(name), pixels, tint));
        QPixmapCache::insert(key, result);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon NamedImages::icon(const QString& name)
{
    if (!contains(name)) {
        logUnknownOnce(name);
        return {};
    }
    return QIcon(pathOf(name));
}

bool NamedImages::contains(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && QFileInfo::exists(pathOf(name));
}

QStringList NamedImages::names()
{
    QStringList names;
    const QFileInfoList files = QDir(folder()).entryInfoList({u'*' + suffix}, QDir::Files);
    for (const QFileInfo& file : files) {
        names.append(file.completeBaseName());
    }
    names.sort();
    return names;
}
