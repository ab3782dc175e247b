/*
 * Bundles a leaf certificate with its optional key and directory name and its trust chain, and
 * renders the chain as PEM text on request, keeping the stored order.
 */
#include "securechannel/certificates/TLSCredentials.h"

#include <QStringList>

TLSCredentials::TLSCredentials(X509Certificate certificate, std::optional<QString> certificatesDirectoryName,
                               std::optional<P256PrivateKey> privateKey, std::vector<X509Certificate> trustChain)
    : m_certificate(std::move(certificate)), m_certificatesDirectoryName(std::move(certificatesDirectoryName)),
      m_privateKey(std::move(privateKey)), m_trustChain(std::move(trustChain))
{
}

std::optional<QString> TLSCredentials::trustChainPEM() const
{
    if (m_trustChain.empty()) {
        return std::nullopt;
    }
    // pem() ends without a line feed, so the separator alone puts each begin line on its own line.
    QStringList blocks;
    for (const X509Certificate& certificate : m_trustChain) {
        blocks << certificate.pem();
    }
    return blocks.join(QLatin1Char('\n'));
}
