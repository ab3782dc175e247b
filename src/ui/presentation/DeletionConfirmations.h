#pragma once

#include "foundation/config/Preferences.h"

class AlertPresenter;
class LightScene;
class QWidget;

// Asks before a favourite colour, a colour of a scene or a scene is deleted. Each alert offers a check box not to
// be asked again; ticking it and confirming stores "hideDeleteColorAlert" or "hideDeleteSceneAlert", after which that
// kind of deletion proceeds without asking until the preferences reset the hidden warnings. Cancelling stores
// nothing, whatever the check box says. Main thread; an answer comes back only once the user has given it.
class DeletionConfirmations final {
public:
    // The alerts go through the presenter, over the parent's window.
    DeletionConfirmations(AlertPresenter& presenter, Preferences preferences, QWidget* parent = nullptr);

    // fromScene: the colour is a step of a scene, else a favourite colour. True when it may be deleted.
    bool confirmColorDeletion(bool fromScene) const;
    // True when the scene may be deleted.
    bool confirmSceneDeletion(const LightScene& scene) const;

private:
    bool confirm(DefaultsKey hideKey, const QString& message, const QString& informative,
                 const QString& deleteTitle) const;

    AlertPresenter* m_presenter;
    Preferences m_preferences;
    QWidget* m_parent;
};
