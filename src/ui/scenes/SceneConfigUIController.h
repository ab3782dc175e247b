#pragma once

#include "scenes/parameters/SceneParameterConfig.h"
#include "ui/scenes/SceneParameterViewController.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class SceneParametersGridView;

// Fills the parameter grid of a script scene: one row per parameter in the script's order, an editor of the
// parameter's type with a title column beside it (a hint and a colour list span the row), hidden parameters and
// integer lists left out. Consecutive rows of one colour type share a rounded background, the first and last
// parameters get room above and below, and every title column is as wide as the widest title. Main thread only.
class SceneConfigUIController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneConfigUIController)

public:
    explicit SceneConfigUIController(SceneParametersGridView& grid, QObject* parent = nullptr);
    ~SceneConfigUIController() override;

    // Builds every editor anew for the scene's parameters.
    void reloadParameters(const SceneParameterViewController::Context& context,
                          const std::vector<SceneParameterConfig>& configs);
    // The editors and title columns in the grid, in row order (each editor before its title).
    const QList<QPointer<SceneParameterViewController>>& sceneParameterViewControllers() const { return m_controllers; }
    // Disables every editor while a scene uploads.
    void setUploadingScene(bool uploading);
    bool uploadingScene() const { return m_uploadingScene; }

    // The editor of the parameter's type; none for an integer list, which has no editor.
    static std::unique_ptr<SceneParameterViewController>
    makeParameterViewController(const SceneParameterConfig& config,
                                const SceneParameterViewController::Context& context);

private:
    void updateTitleWidths();

    SceneParametersGridView& m_grid;
    QList<QPointer<SceneParameterViewController>> m_controllers;
    bool m_uploadingScene = false;
};
