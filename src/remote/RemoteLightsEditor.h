#pragma once

#include "foundation/json/JsonCoding.h"

#include <QString>

class LightDevice;
class LightSceneControl;
class NotificationCenter;

// What a remote change did to a light, in the order its notifications are posted.
struct RemoteLightChange final {
    bool scene = false;
    bool on = false;
    bool brightness = false;
    bool saturation = false;
    bool hue = false;
    bool temperature = false;
};

// Applies a checked "lights" object (LightsParameters) to a light through its own edits, as the light's own controls
// do (a brightness is held within the light's range, its power supply's limit included), so the light uploads the
// difference on its next update tick and linked lights follow, and tells the application with notifications that
// carry the origin "padmira" for what changed.
//
// Main thread only.
class RemoteLightsEditor final {
public:
    // The origin of every change made through the control server.
    static inline const QString origin = QStringLiteral("padmira");

    explicit RemoteLightsEditor(NotificationCenter& notificationCenter);

    // Returns what changed (the notifications are already posted).
    RemoteLightChange applyValidatedLights(Json lights, LightDevice& light) const;
    // Plays the light's favourite scene with that id; an unknown id changes nothing.
    static void activateFavoriteScene(const QString& id, LightDevice& light, LightSceneControl& scenes);
    void postRemoteChangeNotifications(LightDevice& light, const RemoteLightChange& changes) const;

private:
    NotificationCenter& m_notificationCenter;
};
