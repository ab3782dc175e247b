#pragma once

#include "foundation/json/JsonCoding.h"
#include "remote/RPCError.h"
#include "remote/RemoteLightsEditor.h"
#include "remote/RemoteRecords.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <variant>

class DeviceManager;
class LightDevice;

// The four methods of the control server. Each reads the device manager's current lights and gives its result or
// one of the server's errors. A change is checked at once, so the reply can say whether the request was valid, and
// applied afterwards from the event loop, as a change from the controls would be.
//
// Main thread only.
class RemoteMethods final {
public:
    using Result = std::variant<Json, RPCError>;
    using Predicate = std::function<bool(const LightDevice& light)>;

    // What "getApplicationInfo" reports besides the fixed names.
    struct ApplicationInfo {
        QString version;
        qint64 build = 0;
        qint64 interfaceRevision = 1;
    };

    // The changes are queued on the context's event loop and dropped when it is gone. The favourite scenes report
    // the colours the source derives for script scenes.
    RemoteMethods(DeviceManager& manager, ApplicationInfo info, RemoteRecords::SceneColors sceneColors,
                  QObject* context);

    Result getApplicationInfo() const;
    Result getDevices() const;
    Result getDeviceConfiguration(const QString& deviceID) const;
    Result setDeviceConfiguration(const QString& deviceID, const Json& lights, bool accessoryLinked) const;

    // The lights of the manager (the visible ones only, when asked) that the predicate accepts, in its order.
    QList<LightDevice*> lightDevices(bool visibleOnly, const Predicate& predicate = {}) const;

private:
    LightDevice* lightWithSerialNumber(const QString& deviceID) const;

    DeviceManager& m_manager;
    ApplicationInfo m_info;
    RemoteRecords::SceneColors m_sceneColors;
    QObject* m_context;
    RemoteLightsEditor m_editor;
};
