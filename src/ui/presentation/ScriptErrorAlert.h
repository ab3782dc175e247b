#pragma once

class AlertPresenter;
class SceneScriptLibrary;

// Tells the user of a failing scene script with the program's standard error alert: the library's text as the
// message and a single "OK". The library hears of the error inside the script call that failed, which may be the
// painting of a scene's icon or colours; the alert waits for the next turn of the event loop, so that no modal loop
// runs inside a paint or a lookup. Main thread.
class ScriptErrorAlert final {
public:
    ScriptErrorAlert() = delete;

    // From now on the library's script errors go to the presenter, which must outlive the library.
    static void install(SceneScriptLibrary& library, AlertPresenter& presenter);
};
