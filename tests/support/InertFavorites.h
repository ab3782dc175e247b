/*
 * Implements both favourites interfaces with nothing stored behind them: counts are 0, lookups
 * give null or nullopt, and edits do nothing or report false. The answers agree with one another,
 * since a caller that loops up to the count never asks for an entry. A fake that overrides one
 * method changes no other, so one that returns a count of 2 must also override scene(int) or it
 * still hands out null.
 */
#pragma once

#include "devices/light/FavoriteColorsManager.h"
#include "devices/light/FavoriteScenesManager.h"
#include "foundation/lightvalues/LightScene.h"

// Favourites that hold nothing and change nothing, for fakes that answer or record only the few calls a test
// watches and override just those.
class InertFavoriteScenes : public FavoriteScenesManager {
public:
    void loadScenesIfNeeded() override {}
    int scenesCount() override { return 0; }
    QStringList favoriteSceneIdentifiers() override { return {}; }
    std::unique_ptr<LightScene> scene(int) override { return nullptr; }
    std::unique_ptr<LightScene> scene(const QString&) override { return nullptr; }
    // Not 0, which would name the first scene.
    std::optional<int> index(const LightScene&) override { return std::nullopt; }
    bool saveOrAppend(const LightScene&) override { return false; }
    void append(const LightScene&) override {}
    std::unique_ptr<LightScene> createNewScene() override { return nullptr; }
    std::unique_ptr<LightScene> createNewJavacsriptScene(const QString&) override { return nullptr; }
    void save(const LightScene&) override {}
    void keep(const LightScene&) override {}
    void writeKept() override {}
    bool rename(const QString&, const QString&) override { return false; }
    bool removeScene(int, LightDevice*) override { return false; }
    void moveScene(int, int) override {}
    bool canReset(const LightScene&) override { return false; }
    bool reset(LightScene&) override { return false; }
};

class InertFavoriteColors : public FavoriteColorsManager {
public:
    // Returns a reference, so the string has to be a member: a temporary would be gone before the
    // caller reads it.
    const QString& device() const override { return m_device; }
    void loadColorsIfNeeded() override {}
    int colorsCount() override { return 0; }
    std::optional<QColor> color(int) override { return std::nullopt; }
    QList<QColor> colors() override { return {}; }
    void append(const QColor&) override {}
    void removeColor(int) override {}
    void moveColor(int, int) override {}

private:
    QString m_device;
};
