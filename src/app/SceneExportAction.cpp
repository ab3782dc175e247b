/*
 * Collects the favourite scenes first, then settles the path, encodes the scenes in memory and
 * only then writes them, so each stage can end the export before the next begins. The path comes
 * from the injected chooser or, when that is empty, from a modal save dialog. The last folder
 * chosen is the one state carried from one run to the next.
 */
#include "app/SceneExportAction.h"

#include "foundation/lightvalues/LightScene.h"
#include "scenes/favorites/FavoriteScenesExport.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/kit/ModalSession.h"
#include "ui/kit/TextContext.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

constexpr TextContext exportActionText{"SceneExportAction"};

} // namespace

SceneExportAction::SceneExportAction(AlertPresenter& alerts, ChooseFile chooseFile)
    : m_alerts(alerts), m_chooseFile(std::move(chooseFile))
{
}

void SceneExportAction::run(const QList<LightDevice*>& lights) const
{
    const std::vector<std::unique_ptr<LightScene>> scenes = FavoriteScenesExport::collect(lights);
    if (scenes.empty()) {
        m_alerts.runAlert(
            AlertPresenter::Alert{
                exportActionText("No Scenes Found for Saving.", "scene export: no strip has favourite scenes"),
                {},
                {exportActionText("OK", "scene export: closes the alert that no scenes were found")}},
            nullptr);
        return;
    }
    const std::optional<QString> path = m_chooseFile ? m_chooseFile() : chooseWithDialog();
    if (!path) {
        return;
    }
    // Remembered before encoding and writing, so the next dialog starts in this folder even when
    // the export then fails.
    m_folder.remember(*path);
    QString error;
    // Encoding finishes before the file is touched: a scene that fails to encode leaves an
    // existing file unchanged.
    const std::optional<QByteArray> bytes = FavoriteScenesExport::encode(scenes, &error);
    if (!bytes) {
        showError(*path, error);
        return;
    }
    // The result is the error text; an empty optional means the file was written.
    if (const std::optional<QString> writeError = FavoriteScenesExport::write(*bytes, *path)) {
        showError(*path, *writeError);
    }
}

std::optional<QString> SceneExportAction::chooseWithDialog() const
{
    const ModalSession::Owned<QFileDialog> dialog(new QFileDialog(
        nullptr, exportActionText("Export Scenes", "title of the dialog that chooses the export file")));
    dialog->setDirectory(m_folder.folder());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(exportActionText("JSON files (*.json)", "file type of the scene export"));
    // A name typed without the suffix still makes a JSON file.
    dialog->setDefaultSuffix(QStringLiteral("json"));
    // Only the base name is translated; the suffix stays fixed.
    dialog->selectFile(exportActionText("Scenes", "suggested name of the scene export file, without its suffix") +
                       QStringLiteral(".json"));
    // An accepted dialog without a file counts as a cancel, which also keeps first() below off an
    // empty list.
    if (m_alerts.runModal(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog->selectedFiles().first();
}

void SceneExportAction::showError(const QString& path, const QString& reason) const
{
    // The message names the file without its folder: for "/tmp/a/Scenes.json" it shows
    // "Scenes.json".
    m_alerts.runAlert(AlertPresenter::Alert{exportActionText("The file \u201c%1\u201d couldn\u2019t be saved.",
                                                             "scene export failed (the file's name)")
                                                .arg(QFileInfo(path).fileName()),
                                            reason,
                                            {},
                                            AlertPresenter::Style::Warning},
                      nullptr);
}
