#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>

class LightScene;
class QPainter;
class QWidget;
class SceneArtwork;

// What a favourite control shows and how it draws it, shared by the light rows' favourite buttons and the
// collections' favourite action views: a scene (which wins), else a colour, else an empty slot when asked; the
// selection ring; the delete badge while the pointer is over a control that can delete. Every change redraws the
// control and tells assistive technologies.
class FavoriteAppearance final {
public:
    FavoriteAppearance(QWidget& control, bool showEmptyFavorite);
    ~FavoriteAppearance();
    FavoriteAppearance(const FavoriteAppearance&) = delete;
    FavoriteAppearance& operator=(const FavoriteAppearance&) = delete;
    FavoriteAppearance(FavoriteAppearance&&) = delete;
    FavoriteAppearance& operator=(FavoriteAppearance&&) = delete;

    const std::optional<QColor>& color() const { return m_color; }
    void setColor(const std::optional<QColor>& colour);
    // The scene shown, copied.
    const LightScene* lightScene() const { return m_lightScene.get(); }
    void setLightScene(const LightScene* scene);
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    bool showEmptyFavorite() const { return m_showEmptyFavorite; }
    void setShowEmptyFavorite(bool show);
    bool showHoverDeleteButton() const { return m_showHoverDeleteButton; }
    void setShowHoverDeleteButton(bool show);
    bool isMouseOver() const { return m_isMouseOver; }
    void setMouseOver(bool over);
    // Where a script scene's colours and icon come from; not owned, must outlive the control, which it redraws when
    // it changes.
    void setSceneArtwork(SceneArtwork* artwork);

    // "Scene <name>", the colour as "#RRGGBB", or "Empty".
    QString accessibleValue() const;
    // Whether a click there hits the delete badge: only while it is offered, whether or not the pointer was seen.
    bool hitsDeleteBadge(const QPointF& position, bool hasDeleteAction) const;

    struct PaintState {
        bool highlighted = false;
        bool enabled = true;
        bool hasDeleteAction = false;
        // The add image takes the place of the colour and the empty slot (not of a scene).
        bool showsAddButton = false;
        // A collection's disabled favourite fades its colour before the pressed darkening, so that it stays faded.
        bool fadesDisabledColorFirst = false;
    };
    void paint(QPainter& painter, const PaintState& state) const;

private:
    void changed();

    QWidget& m_control;
    std::optional<QColor> m_color;
    std::unique_ptr<LightScene> m_lightScene;
    bool m_isSelected = false;
    bool m_showEmptyFavorite;
    bool m_showHoverDeleteButton = false;
    bool m_isMouseOver = false;
    SceneArtwork* m_artwork = nullptr;
    // Redraws the control when the artwork changes.
    QMetaObject::Connection m_artworkChange;
};
