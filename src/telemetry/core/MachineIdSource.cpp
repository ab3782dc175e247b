#include "telemetry/core/MachineIdSource.h"

#include <QByteArray>

#include <systemd/sd-id128.h>

namespace {

// This application's key for deriving its id of the computer. Changing it changes every device id.
// Spelled out byte by byte: systemd's SD_ID128_MAKE is a C compound literal, which C++ does not have.
constexpr sd_id128_t applicationId = {
    .bytes = {0xe8, 0x6e, 0xc0, 0x99, 0x16, 0xfa, 0x4d, 0xe1, 0xbe, 0x3d, 0xd0, 0x1c, 0xb5, 0x5b, 0xb3, 0xe3}};

class SystemMachineIdSource final : public MachineIdSource {
public:
    std::optional<QUuid> applicationSpecificId() const override
    {
        sd_id128_t id;
        if (sd_id128_get_machine_app_specific(applicationId, &id) < 0) {
            return std::nullopt;
        }
        return QUuid::fromRfc4122(QByteArrayView(id.bytes, sizeof id.bytes));
    }
};

} // namespace

std::unique_ptr<MachineIdSource> MachineIdSource::system()
{
    return std::make_unique<SystemMachineIdSource>();
}
