#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/json/JsonPlace.h"
#include "foundation/lightsettings/RemoteControlAutoMode.h"
#include "foundation/lightsettings/RemoteControlFavourite.h"

#include <QList>
#include <QObject>

#include <memory>
#include <vector>

// The settings of a light's paired remote control, carried in the light's settings: the remote's favourites, in
// the light's order, and its automatic-brightness mode. The record owns both; a copy gets copies of both, so that
// editing a working copy never reaches the confirmed one.
class RemoteControlSetting final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoteControlSetting)
    Q_PROPERTY(QList<RemoteControlFavourite*> favourites READ favouriteList NOTIFY favouritesChanged)
    Q_PROPERTY(RemoteControlAutoMode* autoMode READ autoMode NOTIFY autoModeChanged)

public:
    using Favourites = std::vector<std::unique_ptr<RemoteControlFavourite>>;

    // Every favourite and the automatic mode must be present.
    RemoteControlSetting(Favourites favourites, std::unique_ptr<RemoteControlAutoMode> autoMode,
                         QObject* parent = nullptr);

    // Reads {"favourites": [...], "autoMode": {...}}. "favourites" is required and every element must read; the
    // automatic mode never fails the record: an unreadable one is logged and replaced.
    static Decoded<RemoteControlSetting> fromJson(const Json& json, const JsonPlace& place);
    Json toJson() const;

    std::unique_ptr<RemoteControlSetting> copy() const;
    bool isEqual(const RemoteControlSetting& other) const;

    // The favourites in order; a const setting hands out const favourites.
    QList<const RemoteControlFavourite*> favourites() const;
    QList<RemoteControlFavourite*> favouriteList();
    void setFavourites(Favourites favourites);
    const RemoteControlAutoMode* autoMode() const { return m_autoMode.get(); }
    RemoteControlAutoMode* autoMode() { return m_autoMode.get(); }
    void setAutoMode(std::unique_ptr<RemoteControlAutoMode> autoMode);

signals:
    void favouritesChanged();
    void autoModeChanged();

private:
    Favourites m_favourites;
    std::unique_ptr<RemoteControlAutoMode> m_autoMode;
};
