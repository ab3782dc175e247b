#pragma once

#include "securechannel/certificates/CertificateError.h"

#include <QFileDevice>
#include <QString>

#include <chrono>
#include <optional>

// Makes the certificate authority of one installation: a self-signed root and an intermediate signed by it, each
// with its own new P-256 key. Only the intermediate's key is kept (the intermediate issues every leaf); the root's
// key is dropped once it has signed the intermediate, so no root key lies on disk.
//
// The files appear together or not at all: they are written into a private temporary folder beside the target,
// which is then renamed into place. An interrupted run leaves no half authority, only that staging folder, which
// CertificateAuthorityFolder removes at the next start; when two processes race, the first rename wins and the other
// one's material is discarded.
class CertificateAuthorityBuilder final {
public:
    CertificateAuthorityBuilder() = delete;

    // Root and intermediate stay valid far longer than any leaf issued under them.
    static constexpr std::chrono::seconds validityPeriod = std::chrono::days{30 * 365};

    // The authority is valid from a day before it is made, so that a light whose clock lags behind ours still
    // accepts it while setting up.
    static constexpr std::chrono::seconds backdating = std::chrono::days{1};

    // The authority folder is its owner's alone, and so is every file in it.
    static constexpr QFileDevice::Permissions folderPermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    static constexpr QFileDevice::Permissions filePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // Writes "root.crt.pem", "intermediate.crt.pem" and "intermediate.key.pem" into the folder
    // `certificatesDirectoryName` of `dataFolder`, which must exist, with folderPermissions and filePermissions.
    // A folder that already exists with other content is left alone.
    static std::optional<CertificateError> create(const QString& dataFolder, const QString& certificatesDirectoryName);

    // The name of the staging folders in the data folder: this prefix and six characters.
    static QString stagingPrefix(const QString& certificatesDirectoryName);
    static constexpr qsizetype stagingSuffixLength = 6;
};
