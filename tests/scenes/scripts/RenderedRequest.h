#pragma once

#include "scenes/scripts/SceneScriptLibrary.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <optional>

#include <gtest/gtest.h>

// The body the render thread makes for the script, once the completion ran on the test's thread (the main one);
// nothing when the script gives none.
inline std::optional<QByteArray> renderedRequest(SceneScriptLibrary& library, const QString& identifier,
                                                 const SceneGenerator::SceneRequestInfo& info)
{
    bool done = false;
    std::optional<QByteArray> body;
    library.generateSceneRequest(identifier, info, [&](const std::optional<QByteArray>& result) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        body = result;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return body;
}
