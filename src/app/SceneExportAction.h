#pragma once

#include "ui/kit/ChosenFolder.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AlertPresenter;
class LightDevice;

// The application menu's "Export Scenes…": the favourite scenes of the strips go into one JSON file the user
// chooses. With no scene to save the user is told so and asked nothing; a cancelled choice writes nothing; a scene
// that cannot be written or a file that cannot be replaced is shown in the program's error alert, and the file is
// left as it was. The save dialog opens in the folder of the file last chosen while the program runs, else in the
// home folder. Main thread only.
class SceneExportAction final {
public:
    // Asks the user where the file goes: its path, or nothing when the user cancels.
    using ChooseFile = std::function<std::optional<QString>()>;

    // The presenter outlives the action. Without a chooser the desktop's save dialog asks, suggesting "Scenes.json".
    SceneExportAction(AlertPresenter& alerts, ChooseFile chooseFile);

    // Exports the scenes of the lights, in their order.
    void run(const QList<LightDevice*>& lights) const;

private:
    // The save dialog, run application-modally through the presenter.
    std::optional<QString> chooseWithDialog() const;
    void showError(const QString& path, const QString& reason) const;

    AlertPresenter& m_alerts;
    ChooseFile m_chooseFile;
    // Kept for the program's run only: an export is rare, and a folder remembered across runs could be gone or on a
    // medium no longer there.
    mutable ChosenFolder m_folder;
};
