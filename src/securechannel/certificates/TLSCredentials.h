#pragma once

#include "securechannel/certificates/P256PrivateKey.h"
#include "securechannel/certificates/X509Certificate.h"

#include <QString>

#include <optional>
#include <vector>

// One issued leaf identity: the leaf certificate, its private key and the chain a peer needs to reach the root
// (the leaf, then the intermediate).
class TLSCredentials final {
public:
    TLSCredentials(X509Certificate certificate, std::optional<QString> certificatesDirectoryName,
                   std::optional<P256PrivateKey> privateKey, std::vector<X509Certificate> trustChain);

    const X509Certificate& certificate() const { return m_certificate; }
    const std::optional<QString>& certificatesDirectoryName() const { return m_certificatesDirectoryName; }
    const std::optional<P256PrivateKey>& privateKey() const { return m_privateKey; }
    const std::vector<X509Certificate>& trustChain() const { return m_trustChain; }

    // The chain as PEM blocks in chain order joined by one line feed, with no line feed at the end; absent for an
    // empty chain.
    std::optional<QString> trustChainPEM() const;

private:
    X509Certificate m_certificate;
    std::optional<QString> m_certificatesDirectoryName;
    std::optional<P256PrivateKey> m_privateKey;
    std::vector<X509Certificate> m_trustChain;
};
