#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class LightDevice;
class LightScene;

// The favourite scenes of the strips, gathered into one file a person keeps or moves to another computer: a JSON
// array of the scenes in the form the favourites are stored in, pretty-printed with sorted keys so that two exports
// compare line by line. Main thread only, as the favourites stores are.
class FavoriteScenesExport final {
public:
    FavoriteScenesExport() = delete;

    // Every favourite scene of the strips among the lights that play scenes, as copies: the lights in the given
    // order, each light's favourites in the user's order. A light whose store cannot be had (its serial number is
    // not known yet) adds nothing.
    static std::vector<std::unique_ptr<LightScene>> collect(const QList<LightDevice*>& lights);

    // The file's bytes; nothing when a scene cannot be written, with the reason in error.
    static std::optional<QByteArray> encode(const std::vector<std::unique_ptr<LightScene>>& scenes, QString* error);

    // Replaces the file with the bytes, whole or not at all: a failed write leaves whatever was there. The reason
    // when it fails.
    static std::optional<QString> write(const QByteArray& bytes, const QString& path);
};
