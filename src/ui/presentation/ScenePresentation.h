#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

class LightScene;
class SceneArtwork;

// The derived properties of a scene that the scene list and editor bind to: its duration in seconds (1 to 60) and
// that duration as a label, its transition speed in milliseconds, its name as the list edits it and its image. Each
// change signal follows the scene's own (duration on "durationMs", the speed on its steps, the name on "name", the
// image on the steps and the parameters), so a view bound here is told whenever the scene changes. Main thread
// only; a scene that goes away reads as one without steps, without a name and without an image, and takes no writes.
class ScenePresentation final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScenePresentation)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(QString durationString READ durationString NOTIFY durationChanged)
    Q_PROPERTY(
        int transitionSpeedInt READ transitionSpeedInt WRITE setTransitionSpeedInt NOTIFY transitionSpeedIntChanged)
    Q_PROPERTY(QString nameForTableView READ nameForTableView WRITE setNameForTableView NOTIFY nameForTableViewChanged)
    Q_PROPERTY(QIcon sceneImage READ sceneImage NOTIFY sceneImageChanged)

public:
    // The artwork gives a script scene's image its icon and colours; it must outlive the presentation.
    explicit ScenePresentation(LightScene& scene, SceneArtwork* artwork = nullptr, QObject* parent = nullptr);

    // The mean display time of the steps in seconds when it lies in 1 to 60, else 1; 3 for a scene without steps.
    double duration() const;
    // Gives every step the duration (1 to 60 seconds; below 1 counts as 1, above 60 as 60).
    void setDuration(double seconds);
    // The duration in whole seconds and "s": "3s".
    QString durationString() const;

    // 1, 1000, 5000 or 10000 when the steps' mean transition is exactly that, else 1000.
    int transitionSpeedInt() const;
    // Sets every step's transition to one of those four; any other value changes nothing.
    void setTransitionSpeedInt(int milliseconds);

    QString nameForTableView() const;
    void setNameForTableView(const QString& name);

    // The scene's image in the scene list (a new one on every read); see SceneImage.
    QIcon sceneImage() const;

signals:
    void durationChanged();
    void transitionSpeedIntChanged();
    void nameForTableViewChanged();
    void sceneImageChanged();

private:
    QPointer<LightScene> m_scene;
    SceneArtwork* m_artwork;
};
