#pragma once

#include <QString>
#include <QtGlobal>

// One weighted colour of a palette the AI scene service proposes.
struct AISceneColor final {
    qint64 weight = 0;
    QString colorString;
    QString description;

    bool operator==(const AISceneColor&) const = default;
};
