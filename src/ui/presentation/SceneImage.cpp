/*
 * Builds a QIcon that paints a scene on demand instead of holding finished pixels. The factory
 * looks up the artwork once and hands it to an icon engine, which keeps it beside a weak pointer
 * to the scene. Painting lays the icon down first, then a ring of the stored colours or, lacking
 * those, the scene drawn by the favorites helper.
 */
#include "ui/presentation/SceneImage.h"

#include "foundation/lightvalues/LightScene.h"
#include "ui/favorites/FavoritesDrawingHelper.h"
#include "ui/favorites/SceneArtwork.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

namespace {

// These lengths are in the 30-point space of the image: the icon gets a 14-point square, the ring
// a 22-point one.
constexpr double iconInset = 8.0;
constexpr double ringInset = 4.0;
constexpr double ringLineWidth = 4.0;

QRectF inset(const QRectF& rect, double by)
{
    return rect.adjusted(by, by, -by, -by);
}

class SceneImageEngine final : public QIconEngine {
public:
    SceneImageEngine(LightScene& scene, std::optional<QImage> icon, std::optional<QList<QColor>> colours)
        : m_scene(&scene), m_icon(std::move(icon)), m_colours(std::move(colours))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // An empty rectangle has no area to scale into, and the scene may have been destroyed
        // since the icon was made.
        if (!m_scene || rect.isEmpty()) {
            return;
        }
        painter->save();
        // Drawn in the image's own 30 points, whatever the size asked for.
        painter->translate(rect.topLeft());
        // A 60 by 60 target scales by 2, so the 4-point line becomes 8 wide. Each axis has its own
        // factor, so a target that is not square stretches the image.
        painter->scale(rect.width() / static_cast<double>(SceneImage::side),
                       rect.height() / static_cast<double>(SceneImage::side));
        const QRectF bounds(0, 0, SceneImage::side, SceneImage::side);
        if (m_icon) {
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(inset(bounds, iconInset), *m_icon);
        }
        // An empty colour list is treated like none.
        if (m_colours && !m_colours->isEmpty()) {
            FavoritesDrawingHelper::drawRing(*painter, *m_colours, inset(bounds, ringInset), false, true,
                                             ringLineWidth);
        } else {
            // A classic scene's steps; no artwork, since the script's icon (if any) is drawn already.
            FavoritesDrawingHelper::drawScene(*painter, *m_scene, inset(bounds, ringInset), false, false, true,
                                              ringLineWidth, nullptr);
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap image(size);
        // A new pixmap's content is undefined, so it is cleared before anything is drawn over it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    // Copies share the image and colour data implicitly and watch the same scene; the caller owns
    // the new engine.
    QIconEngine* clone() const override { return new SceneImageEngine(*this); }

    QString key() const override { return QStringLiteral("SceneImageEngine"); }

private:
    SceneImageEngine(const SceneImageEngine&) = default;

    QPointer<LightScene> m_scene;
    std::optional<QImage> m_icon;
    std::optional<QList<QColor>> m_colours;
};

} // namespace

QIcon SceneImage::make(LightScene& scene, SceneArtwork* artwork)
{
    std::optional<QImage> icon;
    std::optional<QList<QColor>> colours;
    if (artwork != nullptr) {
        icon = artwork->iconForScene(scene);
        // Leaving the colours unset for a classic scene is what sends painting to its steps.
        if (scene.isJavascriptScene()) {
            colours = artwork->colorsForScene(scene);
        }
    }
    // The QIcon takes ownership of the engine.
    return QIcon(new SceneImageEngine(scene, std::move(icon), std::move(colours)));
}
