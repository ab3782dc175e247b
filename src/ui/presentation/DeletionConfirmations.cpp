/*
 * Gives each kind of deletion its wording and its hide key and passes both to confirm(), which
 * alone reads the key, runs the alert and interprets the answer. A key already set answers yes
 * without an alert. The key is written only after a confirmed deletion, so the order of the checks
 * in confirm() matters.
 */
#include "ui/presentation/DeletionConfirmations.h"

#include "foundation/lightvalues/LightScene.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/kit/TextContext.h"

namespace {

constexpr TextContext confirmationText{"DeletionConfirmations"};

} // namespace

// Only the presenter's address is kept, so the presenter must outlive this object.
DeletionConfirmations::DeletionConfirmations(AlertPresenter& presenter, Preferences preferences, QWidget* parent)
    : m_presenter(&presenter), m_preferences(preferences), m_parent(parent)
{
}

// Both wordings use the same key, so hiding the question for favourite colours also hides it for
// the colours of scenes, and the other way round.
bool DeletionConfirmations::confirmColorDeletion(bool fromScene) const
{
    if (fromScene) {
        return confirm(DefaultsKey::hideDeleteColorAlert,
                       confirmationText("Delete the Color from the Scene?", "delete scene color alert title"),
                       confirmationText("Are you sure you want to delete the color from the scene?",
                                        "delete favorite color alert message"),
                       confirmationText("Delete", "delete favorite color alert button"));
    }
    return confirm(
        DefaultsKey::hideDeleteColorAlert,
        confirmationText("Delete the Favorite Color?", "delete favorite color alert title"),
        confirmationText("Are you sure you want to delete the favorite color?", "delete favorite color alert message"),
        confirmationText("Delete", "delete favorite color alert button"));
}

// A scene without a name gets wording of its own, as the other would show empty quotation marks. A
// scene named Dusk is asked about as "Dusk".
bool DeletionConfirmations::confirmSceneDeletion(const LightScene& scene) const
{
    const char* comment = "Alert delete scene.";
    const QString& name = scene.name();
    // The name is only ever an argument, never part of a format: a scene called "%1" shows as such.
    const QString message = name.isEmpty() ? confirmationText("Delete Scene?", comment)
                                           : confirmationText("Delete the Scene \"%1\"?", comment).arg(name);
    const QString informative =
        name.isEmpty() ? confirmationText("Are you sure you want to delete the scene?", comment)
                       : confirmationText("Are you sure you want to delete the scene \"%1\"?", comment).arg(name);
    return confirm(DefaultsKey::hideDeleteSceneAlert, message, informative, confirmationText("Delete", ""));
}

bool DeletionConfirmations::confirm(DefaultsKey hideKey, const QString& message, const QString& informative,
                                    const QString& deleteTitle) const
{
    if (m_preferences.boolValue(hideKey)) {
        return true;
    }
    AlertPresenter::Alert alert;
    alert.messageText = message;
    alert.informativeText = informative;
    // The order gives the answers their meaning: index 0 deletes and index 1 cancels. Moving a
    // title means changing the test below.
    alert.buttonTitles = {deleteTitle, confirmationText("Cancel", "")};
    alert.showsSuppressionButton = true;
    const AlertPresenter::Response response = m_presenter->runAlert(alert, m_parent);
    // Every response other than the first button refuses. Returning here, before the check box is
    // looked at, keeps a cancelled alert from letting later deletions through unasked.
    if (response.button != 0) {
        return false;
    }
    if (response.suppressed) {
        m_preferences.setValue(hideKey, true);
    }
    return true;
}
