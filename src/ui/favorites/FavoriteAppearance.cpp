/*
 * Holds what a favourite control shows and paints it for that control, which passes its momentary
 * state in PaintState. The setters store a value and repaint; those for content and selection do
 * so through FavoriteAccessible, which also announces the change. The control is kept by
 * reference, so it must be alive whenever a setter or paint() runs. Both paint() and
 * accessibleValue() put a scene before a colour.
 */
#include "ui/favorites/FavoriteAppearance.h"

#include "foundation/lightvalues/LightScene.h"
#include "ui/favorites/FavoriteAccessible.h"
#include "ui/favorites/FavoriteGeometry.h"
#include "ui/favorites/FavoritesDrawingHelper.h"
#include "ui/favorites/SceneArtwork.h"

#include <QPainter>
#include <QWidget>

namespace {

const QString addColorImage = QStringLiteral("addColor");
const QString removeColorImage = QStringLiteral("removeColor");
constexpr double addButtonInset = 4.0;
constexpr double pressedAddButtonOpacity = 0.8;

} // namespace

FavoriteAppearance::FavoriteAppearance(QWidget& control, bool showEmptyFavorite)
    : m_control(control), m_showEmptyFavorite(showEmptyFavorite)
{
    // Registering here spares the program a separate start-up step; calls after the first do
    // nothing.
    FavoriteAccessible::install();
}

FavoriteAppearance::~FavoriteAppearance() = default;

void FavoriteAppearance::setColor(const std::optional<QColor>& colour)
{
    m_color = colour;
    changed();
}

void FavoriteAppearance::setLightScene(const LightScene* scene)
{
    // Keeps the result of copy() rather than the caller's pointer; null clears the scene.
    m_lightScene = scene ? scene->copy() : nullptr;
    changed();
}

void FavoriteAppearance::setSelected(bool selected)
{
    m_isSelected = selected;
    FavoriteAccessible::notifyStateChanged(&m_control);
}

void FavoriteAppearance::setShowEmptyFavorite(bool show)
{
    m_showEmptyFavorite = show;
    m_control.update();
}

void FavoriteAppearance::setShowHoverDeleteButton(bool show)
{
    m_showHoverDeleteButton = show;
    m_control.update();
}

void FavoriteAppearance::setMouseOver(bool over)
{
    m_isMouseOver = over;
    m_control.update();
}

void FavoriteAppearance::setSceneArtwork(SceneArtwork* artwork)
{
    // The old connection goes first, so a replaced artwork no longer repaints the control and
    // setting the same one twice does not connect twice. With the control as receiver, Qt drops
    // the connection when either object is destroyed.
    QObject::disconnect(m_artworkChange);
    m_artwork = artwork;
    if (artwork != nullptr) {
        m_artworkChange =
            QObject::connect(artwork, &SceneArtwork::artworkChanged, &m_control, qOverload<>(&QWidget::update));
    }
    m_control.update();
}

void FavoriteAppearance::changed()
{
    FavoriteAccessible::notifyValueChanged(&m_control);
}

QString FavoriteAppearance::accessibleValue() const
{
    return FavoriteAccessible::describe(m_lightScene.get(), m_color);
}

bool FavoriteAppearance::hitsDeleteBadge(const QPointF& position, bool hasDeleteAction) const
{
    return m_showHoverDeleteButton && hasDeleteAction &&
           FavoriteGeometry::deleteBadge(m_control.rect()).contains(position);
}

void FavoriteAppearance::paint(QPainter& painter, const PaintState& state) const
{
    const QRectF bounds = m_control.rect();
    const QRectF square = FavoriteGeometry::favoriteSquare(bounds);
    // At most one content is drawn, in the order scene, add button, colour, empty slot. With both
    // a colour and an add action the add button shows, matching the action a click calls.
    if (m_lightScene) {
        FavoritesDrawingHelper::drawScene(painter, *m_lightScene, FavoriteGeometry::sceneRing(square), m_isSelected,
                                          state.highlighted, state.enabled, FavoriteGeometry::sceneRingLineWidth,
                                          m_artwork);
    } else if (state.showsAddButton) {
        // In the grey of the empty slots it stands among.
        FavoritesDrawingHelper::drawNamedImage(
            painter, addColorImage, square.adjusted(addButtonInset, addButtonInset, -addButtonInset, -addButtonInset),
            state.highlighted ? pressedAddButtonOpacity : 1.0,
            FavoritesDrawingHelper::emptyFavoriteColor(m_control.palette()));
    } else if (m_color) {
        // Both conditions must hold: otherwise drawColorDisc() gets the colour unchanged. It is
        // told whether the control is enabled either way.
        const bool fadeFirst = state.fadesDisabledColorFirst && !state.enabled;
        const QColor shown = fadeFirst ? FavoriteGeometry::disabledColor(*m_color) : *m_color;
        FavoritesDrawingHelper::drawColorDisc(painter, square, shown, m_isSelected, state.highlighted, state.enabled,
                                              m_control.palette());
    } else if (m_showEmptyFavorite) {
        FavoritesDrawingHelper::drawEmptyFavorite(painter, square);
    }
    // Drawn after the content so that the badge lies on top. It is placed from the control's whole
    // rectangle, as in hitsDeleteBadge(), so the picture and the clickable area coincide.
    if (m_showHoverDeleteButton && m_isMouseOver && state.hasDeleteAction) {
        FavoritesDrawingHelper::drawNamedImage(painter, removeColorImage, FavoriteGeometry::deleteBadge(bounds));
    }
    if (m_control.hasFocus()) {
        FavoriteAccessible::drawFocusRing(painter, &m_control, square);
    }
}
