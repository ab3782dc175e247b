/*
 * Asks the user through the given alert presenter, then sets the light's hidden flag only when the
 * first button was chosen.
 */
#include "ui/presentation/LightHiding.h"

#include "devices/light/LightDevice.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/kit/TextContext.h"

#include <QPointer>

namespace {

constexpr TextContext tr{"LightHiding"};

} // namespace

bool LightHiding::confirmAndHide(LightDevice& light, AlertPresenter& alerts, QWidget* asker)
{
    const QPointer<LightDevice> guarded(&light);
    AlertPresenter::Alert alert;
    alert.messageText = tr("Hide \"%1\"?", "Alert hiding a device.").arg(light.name());
    alert.informativeText = tr("The light will no longer appear in Lumidock until you click \"Reset Hidden Lights\" in "
                               "the Preferences.",
                               "Alert hiding a device.");
    alert.buttonTitles = {tr("Hide"), tr("Cancel")};
    const AlertPresenter::Response response = alerts.runAlert(alert, asker);
    // Button 0 is "Hide", the first title. The guard is tested first because the light may be
    // destroyed while the alert runs.
    if (!guarded || response.button != 0) {
        return false;
    }
    guarded->setHidden(true);
    return true;
}
