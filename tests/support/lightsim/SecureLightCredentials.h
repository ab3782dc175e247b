#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <optional>

// The TLS identity of a secure simulated light, as the Bluetooth set-up installs it on a real one: the server leaf
// with its chain (leaf, then intermediate) and its key, and the root certificate it checks its clients against.
struct SecureLightCredentials final {
    QList<QSslCertificate> certificateChain;
    QSslKey privateKey;
    QList<QSslCertificate> trustedRoots;

    // A fresh server identity issued by the application's certificate manager from the authority in the folder
    // `certificatesDirectoryName` of `dataFolder` (made there first when the folder has none). Tests pass a
    // temporary data folder; a second one gives an authority the application does not trust. On failure `error`
    // says why.
    static std::optional<SecureLightCredentials> issue(const QString& certificatesDirectoryName,
                                                       const QString& dataFolder, QString* error = nullptr);
    // The identity from its PEM texts as a light holds them: the chain (leaf, then intermediate), the P-256 key and
    // the root. None when they do not make such an identity.
    static std::optional<SecureLightCredentials> fromPem(const QString& chain, const QString& key, const QString& root);
};
