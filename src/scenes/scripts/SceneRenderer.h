#pragma once

#include "devices/light/SceneGenerator.h"
#include "scenes/scripts/SceneScriptSet.h"

#include <QObject>

// The scripts that render full scenes, in engines of their own on the render thread. It loads a script there, from
// the files the main thread loaded it from, the first time a light asks for it: most programs play few of the
// scenes, and an engine costs as much to make as a rendering. It renders one request body at a time, never waits on
// another thread, and its exceptions go to the reporter, which passes them on without waiting either.
class SceneRenderer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneRenderer)

public:
    SceneRenderer(ScriptWatchdog& watchdog, SceneScript::ExceptionReporter reporter);
    ~SceneRenderer() override;

    // On the render thread. Nothing when the script's files no longer give the script of that identifier.
    std::optional<QByteArray> render(const SceneScriptSource& source, const QString& scriptIdentifier,
                                     const SceneGenerator::SceneRequestInfo& info);

private:
    ScriptWatchdog& m_watchdog;
    SceneScript::ExceptionReporter m_reporter;
    SceneScriptSet::Scripts m_scripts;
};
