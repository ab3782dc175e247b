// Feeds arbitrary text frames to the control server's protocol handler, over a device manager with a key light and
// a strip, both known by serial number ("K1", "S1"). Whatever a local program sends must never crash, hang or leak,
// every reply must be one JSON-RPC 2.0 object, and a change it queues must apply without harm.

#include "devices/manager/DeviceManager.h"
#include "devices/products/ProductTable.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/lightvalues/LightValues.h"
#include "foundation/logging/Logger.h"
#include "remote/RemoteMethods.h"
#include "remote/RemoteProtocolHandler.h"
#include "tests/support/LightRecords.h"
#include "tests/support/services/TestDeviceServices.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Everything the handler reads, made once: the logs and settings in a folder of the run's own.
class Ground final {
public:
    Ground()
    {
        addLight(DeviceType::Code53, "K1", true);
        addLight(DeviceType::Code57, "S1", false);
    }
    ~Ground()
    {
        m_lights.clear();
        Logger::flush();
        close_log_file();
        Logger::flush();
    }
    Ground(const Ground&) = delete;
    Ground& operator=(const Ground&) = delete;

    const RemoteProtocolHandler& handler() const { return m_handler; }

private:
    void addLight(DeviceType type, const char* serialNumber, bool temperatureBased)
    {
        std::unique_ptr<LightDevice> light = ProductTable::row(type).make(
            m_manager, NetService(QString::fromLatin1(serialNumber), QStringLiteral("_vlb._tcp.")));
        const Json info = {{"serialNumber", serialNumber}, {"firmwareBuildNumber", 230}};
        light->applyAccessoryInfo(AccessoryInfo::decode(JsonCoding::dump(info), DecodingOptions{}).take());
        light->setCurrentLightValues(std::make_unique<LightValues>(temperatureBased, 0.0), wholeRecordKey());
        m_lights.push_back(std::move(light));
    }

    static bool useFolder(const QTemporaryDir& folder)
    {
        qputenv("XDG_STATE_HOME", folder.path().toUtf8());
        return true;
    }

    QTemporaryDir m_folder;
    // Before anything logs.
    bool m_usesFolder = useFolder(m_folder);
    TestDeviceServices m_services;
    DeviceManager m_manager{m_services.services};
    RemoteMethods m_methods{m_manager, {QStringLiteral("1.0.0"), 0, 1}, {}, &m_manager};
    RemoteProtocolHandler m_handler{m_methods};
    std::vector<std::unique_ptr<LightDevice>> m_lights;
};

Ground* ground = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    static Ground made;
    ground = &made;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<RemoteProtocolHandler::Reply> reply = ground->handler().handleText(text);
    if (reply) {
        const std::optional<Json> parsed = JsonCoding::parse(reply->text);
        if (!parsed || !parsed->is_object() || parsed->value("jsonrpc", "") != "2.0") {
            std::abort();
        }
    }
    QCoreApplication::processEvents();
    return 0;
}
