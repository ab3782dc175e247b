#pragma once

#include <QUuid>

#include <memory>
#include <optional>

// Where the computer's id comes from. The platform's machine id (/etc/machine-id) identifies the computer to every
// program on it, so it never leaves the machine: a source gives only an id derived from it for this application.
// Tests replace the source to have an id, or none.
class MachineIdSource {
public:
    virtual ~MachineIdSource() = default;

    // This application's id of the computer, or nothing when the machine id cannot be read.
    virtual std::optional<QUuid> applicationSpecificId() const = 0;

    // The platform's source: an HMAC of the machine id keyed with this application's own id, as systemd derives it,
    // so the result tells nothing about the machine id and differs from what any other application derives.
    static std::unique_ptr<MachineIdSource> system();
};
