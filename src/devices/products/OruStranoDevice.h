#pragma once

#include "devices/products/StranoDevice.h"

// The LED strip of another brand that speaks the Strano API. It always reports device type 54, and may refuse the
// application's requests: a 403 to the light-values poll marks its API forbidden (and sets the working power-on
// behaviour to 0), a later 200 allows it again; each change is announced under "apiAccessDisabled" and reported to
// the manager.
class OruStranoDevice final : public StranoDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OruStranoDevice)
    // Writing it stores the value only: no announcement, no report, no settings change.
    Q_PROPERTY(bool apiForbidden READ apiForbidden WRITE setApiForbidden)

public:
    using StranoDevice::StranoDevice;

    bool apiForbidden() const { return m_apiForbidden; }
    void setApiForbidden(bool apiForbidden) { m_apiForbidden = apiForbidden; }

    bool apiAccessDisabled() const override;
    std::optional<DeviceType> deviceType() const override;
    void updateApiForbidden(bool forbidden) override;

private:
    bool m_apiForbidden = false;
};
