#pragma once

#include "devices/light/LightDevice.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/SceneValue.h"
#include "scenes/parameters/SceneParameterConfig.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class FavoriteScenesManager;
struct SceneEditorServices;

// The editor of one parameter of a script scene in the scene editor's parameter grid. Every edit takes one way:
// the value goes into the scene, the scene into the light's favourites (so that quitting right after an edit keeps
// it) and into the light's working values, which a script-scene light uploads once the user activates the scene.
// Writing the value the scene already has (also its parameter's default, when it holds none) changes nothing, so
// that merely showing a scene never marks it edited. Main thread only.
class SceneParameterViewController : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneParameterViewController)

public:
    // What an editor edits: the edited scene (the scene list's copy), the light that plays it and its favourites.
    struct Context {
        QPointer<LightDevice> device;
        QPointer<LightScene> scene;
        FavoriteScenesManager* store = nullptr;
        // The services of the colour editors' popups.
        const SceneEditorServices* services = nullptr;
    };

    SceneParameterViewController(const SceneParameterConfig& config, const Context& context, QWidget* parent = nullptr);
    ~SceneParameterViewController() override;

    const SceneParameterConfig& config() const { return m_config; }
    LightScene* scene() const { return m_context.scene; }
    LightDevice* device() const { return m_context.device; }

    virtual int preferredRowHeight() const { return 24; }
    // Whether the row has a title column; without one the editor spans the row.
    virtual bool showsTitle() const { return true; }
    // Shows the scene's value of the parameter, else the parameter's default.
    virtual void update(const std::optional<SceneValue>& value);

    bool disabled() const { return m_disabled; }
    // While a scene uploads its editors take no input.
    void setDisabled(bool disabled);

protected:
    // A parameter's title or choice as the translations give it.
    static QString localizedTitle(const QString& title);
    const Context& context() const { return m_context; }
    // How an edit reaches the favourites: written at once, or kept in memory while the user is still moving a
    // control (written when the move ends; see FavoriteScenesManager::keep()).
    enum class Storage { write, keep };
    // Stores the value in the scene and hands the scene on; see above.
    void updateScene(const SceneValue& value, Storage storage = Storage::write);
    // The value the scene holds for the parameter, else its default; none with neither.
    std::optional<SceneValue> currentValue() const;

private:
    SceneParameterConfig m_config;
    Context m_context;
    bool m_disabled = false;
};
