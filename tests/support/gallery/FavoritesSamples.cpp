/*
 * Builds the gallery samples for the favourite button, the favourite action view, the favourites
 * scroll view and the scene images. favoritesSamples() returns recipes, each a name, a factory and
 * a size; no widget exists until a factory runs. Button and action view entries pass through
 * favorite(), which makes the control and then lets the entry's lambda put it in its state. Scene
 * images pass through sceneImage(), which shows a LightScene with or without artwork from
 * SampleArtwork.
 */
#include "foundation/lightvalues/LightScene.h"
#include "tests/support/gallery/Gallery.h"
#include "ui/favorites/FavoriteActionView.h"
#include "ui/favorites/FavoriteButton.h"
#include "ui/favorites/FavoritesScrollView.h"
#include "ui/favorites/SceneArtwork.h"
#include "ui/presentation/SceneImage.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// Used both as the sample size of a single control and as the fixed size of the buttons in the
// scroll view's row.
const QSize favoriteSize(32, 32);

// A scene described by its elements, unlike the script scene in sceneImage(), which is described
// by parameters. Each call builds a new one that the caller owns.
std::unique_ptr<LightScene> rainbowScene()
{
    SceneElement::List elements;
    for (const double hue : {1.0, 60.0, 120.0, 240.0}) {
        auto element = std::make_unique<SceneElement>();
        element->setHue(hue);
        element->setSaturation(100);
        elements.push_back(std::move(element));
    }
    return std::make_unique<LightScene>(QStringLiteral("gallery"), QStringLiteral("Rainbow"), std::move(elements));
}

// A favourite control in one state: the content, then what the host would set.
template <typename Control> GallerySample favorite(const QString& name, const std::function<void(Control&)>& configure)
{
    // The factory holds its own copy of configure, so the sample can be kept after this call
    // returns, and each run of the factory gives a fresh control.
    return {name,
            [configure] {
                auto widget = std::make_unique<Control>();
                configure(*widget);
                // The explicit conversion to the base pointer makes the lambda's return type match
                // what GallerySample::make yields.
                return std::unique_ptr<QWidget>(std::move(widget));
            },
            favoriteSize};
}

// Names the control type once. Control cannot be deduced from a bare lambda, so the entries hand
// their lambda to this function, where it becomes a std::function that favorite() can deduce from.
GallerySample button(const QString& name, const std::function<void(FavoriteButton&)>& configure)
{
    return favorite(name, configure);
}

GallerySample actionView(const QString& name, const std::function<void(FavoriteActionView&)>& configure)
{
    return favorite(name, configure);
}

// Delivers the enter event straight to the widget, so the hovered state does not depend on where
// the real pointer is. sendEvent() returns after the widget has handled it.
void hover(QWidget& widget)
{
    // Local, window and global position are the same point, the middle of a 32 by 32 control.
    QEnterEvent enter(QPointF(16, 16), QPointF(16, 16), QPointF(16, 16));
    QCoreApplication::sendEvent(&widget, &enter);
}

const QColor orange(255, 140, 20);
// A favourite close to a light row's background on the light scheme.
const QColor warmWhite(255, 236, 214);

// A script's artwork without scripts: a round icon and three colours.
class SampleArtwork final : public SceneArtwork {
public:
    // The scene is ignored here and in iconForScene(), so every scene gets the same colours and
    // icon.
    std::optional<QList<QColor>> colorsForScene(const LightScene&) override
    {
        return QList<QColor>{QColor(Qt::red), orange, QColor(Qt::blue)};
    }
    std::optional<QImage> iconForScene(const LightScene&) override
    {
        QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; without this fill the area around the circle would
        // show whatever was in memory.
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(250, 200, 40));
        painter.setPen(Qt::NoPen);
        // A circle 48 wide, starting at 8, leaves an equal margin of 8 on both sides of the 64
        // pixel image.
        painter.drawEllipse(QRectF(8, 8, 48, 48));
        return icon;
    }
};

// A scene's image as the scene list shows it, 30 points square; the sample keeps the scene alive.
class SceneImageSample final : public QWidget {
public:
    // The image is made once, here, and only painted afterwards. The artwork is not owned and may
    // be null, as it is for the classic sample.
    SceneImageSample(std::unique_ptr<LightScene> scene, SceneArtwork* artwork)
        : m_scene(std::move(scene)), m_image(SceneImage::make(*m_scene, artwork))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_image.paint(&painter, QRect(0, 0, SceneImage::side, SceneImage::side));
    }

private:
    // Must stay declared before m_image: members are initialised in this order, and m_image is
    // made from *m_scene.
    std::unique_ptr<LightScene> m_scene;
    QIcon m_image;
};

GallerySample sceneImage(const QString& name, bool script)
{
    return {name,
            [script]() -> std::unique_ptr<QWidget> {
                // Static, so the pointer given to the sample stays valid after the factory
                // returns. It is created on the first run and shared by later ones.
                static SampleArtwork artwork;
                if (!script) {
                    return std::make_unique<SceneImageSample>(rainbowScene(), nullptr);
                }
                const SceneParameters parameters{{QStringLiteral("scene"), SceneValue(QVariant(QStringLiteral("x")))}};
                return std::make_unique<SceneImageSample>(
                    std::make_unique<LightScene>(QStringLiteral("x"), QStringLiteral("Script"), parameters), &artwork);
            },
            QSize(SceneImage::side, SceneImage::side)};
}

} // namespace

// Each entry sets only what its state needs on a new control, so no state carries over from one
// entry to the next.
QList<GallerySample> favoritesSamples()
{
    return {
        button(QStringLiteral("button colour"), [](FavoriteButton& b) { b.appearance().setColor(orange); }),
        // A colour close to the light row's background: its outline shows its edge.
        button(QStringLiteral("button colour warm white"),
               [](FavoriteButton& b) { b.appearance().setColor(warmWhite); }),
        button(QStringLiteral("button colour selected"),
               [](FavoriteButton& b) {
                   b.appearance().setColor(orange);
                   b.appearance().setSelected(true);
               }),
        button(QStringLiteral("button colour disabled selected"),
               [](FavoriteButton& b) {
                   b.appearance().setColor(orange);
                   b.appearance().setSelected(true);
                   b.setEnabled(false);
               }),
        button(QStringLiteral("button scene selected"),
               [](FavoriteButton& b) {
                   b.appearance().setLightScene(rainbowScene().get());
                   b.appearance().setSelected(true);
               }),
        button(QStringLiteral("button empty"), [](FavoriteButton& b) { b.appearance().setShowEmptyFavorite(true); }),
        button(QStringLiteral("button hovered with delete badge"),
               [](FavoriteButton& b) {
                   b.appearance().setColor(orange);
                   b.appearance().setShowHoverDeleteButton(true);
                   b.setDeleteAction([](FavoriteButton*) {});
                   // Comes last because the event is handled at once: the control then already has
                   // its colour, its delete badge setting and its delete action.
                   hover(b);
               }),
        actionView(QStringLiteral("action view empty"), [](FavoriteActionView&) {}),
        actionView(QStringLiteral("action view add"),
                   [](FavoriteActionView& v) { v.setAddAction([](FavoriteActionView*) {}); }),
        actionView(QStringLiteral("action view colour pressed"),
                   [](FavoriteActionView& v) {
                       v.appearance().setColor(orange);
                       v.setHighlighted(true);
                   }),
        {QStringLiteral("scroll view with favourites"),
         [] {
             auto view = std::make_unique<FavoritesScrollView>();
             // The row has no parent yet. It owns its layout, and addWidget() below makes each
             // button its child, so the whole row is passed on through one pointer.
             auto* row = new QWidget();
             auto* layout = new QHBoxLayout(row);
             layout->setContentsMargins(0, 0, 0, 0);
             // Five buttons of 32 need 160 across plus four gaps of the style's spacing, inside a
             // sample 240 wide.
             for (const QColor& colour : {QColor(Qt::red), orange, warmWhite, QColor(Qt::green), QColor(Qt::blue)}) {
                 auto* favorite = new FavoriteButton();
                 favorite->setFixedSize(favoriteSize);
                 favorite->appearance().setColor(colour);
                 layout->addWidget(favorite);
             }
             view->setFavoritesView(row);
             return std::unique_ptr<QWidget>(std::move(view));
         },
         QSize(240, 52)},
        sceneImage(QStringLiteral("scene image classic"), false),
        sceneImage(QStringLiteral("scene image script"), true),
    };
}
