#pragma once

#include <QtPlugin>

class FavoriteButton;

// Decides whether the Edit and Delete items of a favourite button's context menu are enabled. Implemented by the
// hosts of favourite buttons (QObjects declaring Q_INTERFACES(FavoriteButtonDelegate)), which the buttons hold
// weakly.
class FavoriteButtonDelegate {
public:
    FavoriteButtonDelegate() = default;
    virtual ~FavoriteButtonDelegate() = default;
    FavoriteButtonDelegate(const FavoriteButtonDelegate&) = delete;
    FavoriteButtonDelegate& operator=(const FavoriteButtonDelegate&) = delete;
    FavoriteButtonDelegate(FavoriteButtonDelegate&&) = delete;
    FavoriteButtonDelegate& operator=(FavoriteButtonDelegate&&) = delete;

    // Asked for a button that shows a colour (or nothing).
    virtual bool shouldEnableMenuForColorButton(FavoriteButton* button) = 0;
    // Asked for a button that shows a scene.
    virtual bool shouldEnableMenuForSceneButton(FavoriteButton* button) = 0;
};

Q_DECLARE_INTERFACE(FavoriteButtonDelegate, "com.trandel.Lumidock.FavoriteButtonDelegate")
