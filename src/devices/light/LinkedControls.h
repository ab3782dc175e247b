#pragma once

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class LightDevice;
class LightValues;

// Linked controls: while the manager says controls are linked, a change the user makes to one light's working
// values is copied to the other visible lights of the same kind. The manager's grouped-update guard keeps the copies,
// which the linked lights observe in turn, from being copied any further.
//
// Main thread only; it lives as long as its light.
class LinkedControls final {
public:
    explicit LinkedControls(LightDevice& light);
    ~LinkedControls();
    LinkedControls(const LinkedControls&) = delete;
    LinkedControls& operator=(const LinkedControls&) = delete;

    // See LightDevice::linkedDevices().
    QList<LightDevice*> linkedDevices() const;
    // Follows the working values: a change of on/off, brightness, hue, saturation, temperature or scene is copied to
    // the linked lights. Called with every replacement of the working values (null ends the observation), which
    // itself copies nothing.
    void observe(LightValues* values);

private:
    void propagateLightIsOn(const LightValues& values);
    void propagateBrightness(const LightValues& values);
    // Hue and saturation take the scene along to the lights that play the same kind of scene.
    void propagateHue(const LightValues& values);
    void propagateSaturation(const LightValues& values);
    void propagateTemperature(const LightValues& values);
    // A copy of the scene becomes a favourite of each linked light of the same scene kind that has a favourites
    // store, and plays there.
    void propagateScene(const LightValues& values);
    // Runs the write on every linked light while the controls are linked, under the grouped-update guard.
    void copyToLinkedLights(const std::function<void(LightDevice& target)>& write);
    // The same, for the writes that need the linked light's working values; lights without them are skipped.
    void copyToLinkedValues(const std::function<void(LightDevice& target, LightValues& values)>& write);

    LightDevice& m_light;
    // The context object of the observation; dropping it ends it.
    std::unique_ptr<QObject> m_observers;
};
