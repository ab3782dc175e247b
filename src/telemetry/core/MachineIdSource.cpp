#include "telemetry/core/MachineIdSource.h"

#include <QByteArray>

#include <systemd/sd-id128.h>

namespace {

// This application's key for deriving its id of the computer. Changing it changes every device id.
constexpr sd_id128_t applicationId = SD_ID128_MAKE(e8, 6e, c0, 99, 16, fa, 4d, e1, be, 3d, d0, 1c, b5, 5b, b3, e3);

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
