#pragma once

#include "securechannel/certificates/CertificateError.h"

#include <QString>

#include <chrono>
#include <optional>

// Readies the folder of an installation's certificate authority before its files are read. Under a lock file in the
// data folder, so that no other process is making the authority meanwhile: a staging folder that an interrupted
// creation left behind is removed, the authority folder and its files are tightened to owner-only modes (with a
// logged error) where they allow more, and the authority is made when none of its three files exists.
class CertificateAuthorityFolder final {
public:
    CertificateAuthorityFolder() = delete;

    // How long to wait for another process that holds the lock; making an authority takes a fraction of a second.
    static constexpr std::chrono::seconds lockWait{10};

    // Makes the data folder first when it is missing, owner-only.
    static std::optional<CertificateError> prepare(const QString& dataFolder, const QString& certificatesDirectoryName);
};
