#pragma once

#include "devices/light/FavoriteColorsManager.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class NotificationCenter;
class UserDefaults;

// A light's favourite colours, kept in the user defaults under "favoriteColors_<serial>" as "#RRGGBB" texts. The
// list loads on its first use, from the stored texts or, when none are stored, from the shipped default colours;
// every change is written at once and announced once. Main thread only.
class FavoriteColorsStore final : public FavoriteColorsManager {
public:
    // The interface offers at most this many; the store does not enforce it.
    static constexpr int maximumFavoriteColors = 6;

    FavoriteColorsStore(const QString& serialNumber, UserDefaults& defaults, NotificationCenter& notificationCenter);
    ~FavoriteColorsStore() override;
    FavoriteColorsStore(const FavoriteColorsStore&) = delete;
    FavoriteColorsStore& operator=(const FavoriteColorsStore&) = delete;
    FavoriteColorsStore(FavoriteColorsStore&&) = delete;
    FavoriteColorsStore& operator=(FavoriteColorsStore&&) = delete;

    const QString& device() const override { return m_device; }

    void loadColorsIfNeeded() override;
    int colorsCount() override;
    std::optional<QColor> color(int index) override;
    QList<QColor> colors() override;
    // The list is written in every case.
    void removeColor(int index) override;
    // Written in every case.
    void moveColor(int from, int to) override;
    void append(const QColor& colour) override;

    void saveColors();

private:
    static QList<QColor> defaultColors();
    void didChange();

    std::optional<QList<QColor>> m_colors;
    QString m_device;
    UserDefaults& m_defaults;
    NotificationCenter& m_notificationCenter;
};
