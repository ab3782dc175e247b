#pragma once

#include "devices/manager/DeviceManagerClient.h"
#include "ui/kit/Observations.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class DeviceManager;
class LightDevice;
class LightSettings;
class LumidockColorPicker;

// The base of everything in a light's settings window that edits the light: the general tab, the colour selection
// and the scene list. It holds the light it shows (its represented object) and, while it holds one, is a client of
// the device manager that asks for polling while its window is visible.
//
// Subclasses follow the light from startObserving() and let go of it in stopObserving(); both run around every
// change of the represented object, each override calling the base first. The controller also follows the object
// the manager puts in the light's place: a new object for the same light (the same serial number) becomes the
// represented object, which starts the subclass's observations afresh on it. A report about the very object shown
// (its battery was polled) only asks the subclass to read the light again: the observations stay, so nothing the
// user is typing is thrown away and no control flickers.
//
// A subclass clears the represented object in its own destructor, while its stopObserving() still runs. Main thread
// only.
class DeviceSettingsViewController : public QWidget, public DeviceManagerClient {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceSettingsViewController)

public:
    explicit DeviceSettingsViewController(DeviceManager& manager, QWidget* parent = nullptr);
    ~DeviceSettingsViewController() override;

    LightDevice* representedObject() const;
    void setRepresentedObject(LightDevice* light);
    // The light shown; null without one, and once it was destroyed.
    LightDevice* lightDevice() const;
    // The shown light is a key light or a ring light, whose colour is a white temperature.
    bool colorTemperatureBased() const;

    // The colour picker whose remembered mode follows the shown light; none unless a subclass has one.
    LumidockColorPicker* colorPicker() const;

    // The colour a light starts with by its settings; none when it starts with a white temperature.
    static std::optional<QColor> powerOnColor(const LightSettings& settings);

    // Asked before the window closes: false keeps it open. True unless a subclass holds an edit back.
    virtual bool shouldCloseWindow();

    // The control the keyboard focus starts on when the window opens on this controller: its first Tab stop unless
    // a subclass knows better; null when it has none.
    virtual QWidget* firstControl() const;

    // DeviceManagerClient: polling while the controller's window is visible; following a light the manager replaced.
    bool needsDeviceUpdates() const override;
    void deviceDidConnect(LightDevice* device) override;
    void batteryInfoDidChange(LightDevice* device) override;

signals:
    void representedObjectChanged();

protected:
    // After a light was set: the base adds the controller to the manager's clients.
    virtual void startObserving();
    // Before the light is replaced or cleared: the base removes the controller from the clients.
    virtual void stopObserving();
    // The manager reported about the light shown: read it again. Nothing in the base.
    virtual void refreshRepresentedObject() {}

    void setColorPicker(LumidockColorPicker* picker);
    DeviceManager& deviceManager() const { return m_manager; }
    // The serial number of the light shown, kept also once its object is gone; none before the light reported one.
    const std::optional<QString>& lightSerialNumber() const { return m_serialNumber; }

private:
    // Follows a light the manager reported: the same object is read again, a new object of the same light shown.
    void updateRepresentedObject(LightDevice* device);
    // The picker's per-light key and the window title, from the light's serial number and product.
    void applyLightIdentity();

    DeviceManager& m_manager;
    QPointer<LightDevice> m_light;
    // The shown light's serial number, kept so that its replacement is recognised also once the old object is gone.
    std::optional<QString> m_serialNumber;
    bool m_observing = false;
    QPointer<LumidockColorPicker> m_colorPicker;
    Observations m_identityObservation;
};
