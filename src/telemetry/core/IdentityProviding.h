#pragma once

#include <QString>

#include <optional>

// The identities that telemetry attaches to what it reports. Callable from any thread.
class IdentityProviding {
public:
    virtual ~IdentityProviding() = default;

    // The anonymous id of this installation, the same in every run.
    virtual QString distinctId() const = 0;
    // The id of this computer; never the platform's raw machine id.
    virtual QString deviceId() const = 0;
    // The user's id, when one is known.
    virtual std::optional<QString> userId() = 0;
    virtual bool isIdentified() = 0;
};
