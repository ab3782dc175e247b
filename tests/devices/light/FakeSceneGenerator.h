#pragma once

#include "devices/light/SceneGenerator.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// A scene generator that knows the one script "aurora", answers every request at once with a fixed body and records
// what it was asked.
class FakeSceneGenerator final : public SceneGenerator {
public:
    QStringList sceneScriptIdentifiers() const override { return {QStringLiteral("aurora")}; }
    void generateSceneRequest(const QString& scriptIdentifier, const SceneRequestInfo& info,
                              Completion completion) override
    {
        requests.append({scriptIdentifier, info});
        completion(QByteArrayLiteral("{\"numberOfLights\":1,\"lights\":[{\"on\":1}]}"));
    }
    QList<std::pair<QString, SceneRequestInfo>> requests;
};
