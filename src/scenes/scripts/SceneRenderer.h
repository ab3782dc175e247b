#pragma once

#include "devices/light/SceneGenerator.h"
#include "scenes/scripts/SceneScriptSet.h"

#include <QObject>

// The scripts that render full scenes, in engines of their own on the render thread: it loads them there from the
// same files as the main thread's, and renders one request body at a time. It never waits on another thread; its
// exceptions go to the reporter, which passes them on without waiting either.
class SceneRenderer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneRenderer)

public:
    SceneRenderer(QList<SceneScriptSource> sources, ScriptWatchdog& watchdog, SceneScript::ExceptionReporter reporter);
    ~SceneRenderer() override;

    // On the render thread.
    void load();
    std::optional<QByteArray> render(const QString& scriptIdentifier, const SceneGenerator::SceneRequestInfo& info);

private:
    QList<SceneScriptSource> m_sources;
    ScriptWatchdog& m_watchdog;
    SceneScript::ExceptionReporter m_reporter;
    SceneScriptSet::Scripts m_scripts;
};
