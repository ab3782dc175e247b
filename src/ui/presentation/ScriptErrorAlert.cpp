/*
 * Forwards a scene library's script errors to the alert presenter through a call queued on the
 * library object.
 */
#include "ui/presentation/ScriptErrorAlert.h"

#include "scenes/scripts/SceneScriptLibrary.h"
#include "ui/kit/AlertPresenter.h"

void ScriptErrorAlert::install(SceneScriptLibrary& library, AlertPresenter& presenter)
{
    // The queued closure holds its own copy of the text, because the handler's reference may be
    // gone when it runs.
    library.setErrorHandler([&library, &presenter](const QString& localizedDescription) {
        // Dropped with the library when it ends before the turn comes.
        QMetaObject::invokeMethod(
            &library,
            [&presenter, localizedDescription] {
                AlertPresenter::Alert alert;
                alert.messageText = localizedDescription;
                presenter.runAlert(alert, nullptr);
            },
            Qt::QueuedConnection);
    });
}
