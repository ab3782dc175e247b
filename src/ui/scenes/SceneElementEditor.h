#pragma once

#include "ui/scenes/SceneEditorServices.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class FavoriteScenesManager;
class IntegerSlider;
class LightDevice;
class LightScene;
class QComboBox;
class QLabel;
class SceneColorSlots;

// The editor of a classic scene's colour steps on a strip: six colour slots (a colour opens the colour editor, its
// menu deletes it after a confirmation while another remains, the slot after the last adds a colour while there are
// fewer than six, a colour dragged onto another slot moves there), the time each step shows (1 to 60 seconds), the
// transition speed and, for strips that also play script scenes, the transition type.
//
// The controls show the scene selected in the list. Every edit goes to a copy of the light's working scene (the
// selected one: the list keeps both in step), which is stored in the favourites and handed to the light at once, so
// the strip plays it and a quit cannot lose it. The duration writes once when the slider is let go. Main thread only.
class SceneElementEditor final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneElementEditor)

public:
    explicit SceneElementEditor(const SceneEditorServices& services, QWidget* parent = nullptr);

    // The light whose working scene is edited, the scene the controls show and the light's favourites; edits do
    // nothing while the light answers no scene control.
    void edit(LightDevice* light, LightScene* shown, FavoriteScenesManager* store);
    void setTransitionTypeRowHidden(bool hidden);
    bool transitionTypeRowHidden() const { return m_typeRowHidden; }

    SceneColorSlots* colorSlots() const { return m_slots; }
    IntegerSlider* durationSlider() const { return m_durationSlider; }
    QLabel* durationLabel() const { return m_durationLabel; }
    QComboBox* transitionSpeedPopup() const { return m_speedPopup; }
    QComboBox* transitionTypePopup() const { return m_typePopup; }

    // Appends a step of the last step's colour (blue without one) and opens the colour editor on it.
    void addColor();
    // Deletes the step when the user confirms and another step remains.
    void deleteColor(qsizetype index);
    void moveColor(qsizetype from, qsizetype to);
    void showColorPopover(qsizetype index);

private:
    bool controlsScenes() const;
    void refresh();
    // Stores a changed copy of the light's working scene and hands it to the light; nothing without one.
    void changeWorkingScene(const std::function<void(LightScene&)>& change);
    void durationSliderAction();
    void durationDidChange(int seconds);
    void speedDidChange(int item);
    void typeDidChange(int item);

    SceneEditorServices m_services;
    QPointer<LightDevice> m_light;
    QPointer<LightScene> m_shown;
    FavoriteScenesManager* m_store = nullptr;
    SceneColorSlots* m_slots;
    IntegerSlider* m_durationSlider;
    QLabel* m_durationLabel;
    QComboBox* m_speedPopup;
    QComboBox* m_typePopup;
    QWidget* m_typeRow;
    bool m_typeRowHidden = true;
};
