#pragma once

class AlertPresenter;
class LightDevice;
class QWidget;

// Hiding a light, from its row's menu or its settings window: the user is asked first and told where to bring the
// light back (the preferences' "Reset Hidden Lights"). The light is hidden only once the user agreed, so that it does
// not leave the list, nor reach the light's stored state, while the question is open.
class LightHiding final {
public:
    LightHiding() = delete;

    // Asks, over the asker's window, whether to hide the light and hides it when the user agrees. True when the
    // light was hidden; false when the user declined or the light went away meanwhile.
    static bool confirmAndHide(LightDevice& light, AlertPresenter& alerts, QWidget* asker);
};
