/*
 * Builds the PEM text of one certificate item and wraps it as sliceable data for the upload. The
 * root certificate comes from the manager's CA certificates, while the chain and the key both need
 * the server credentials, whose error is passed on unchanged. A missing chain or key and a failed
 * key export become library errors.
 */
#include "bluetooth/setup/CertificateItems.h"

#include "securechannel/certificates/CertificateManager.h"

#include <openssl/bio.h>
#include <openssl/pem.h>

#include <memory>

namespace {

CertificateError pemError(const QString& what)
{
    return CertificateError::library(what);
}

CertificateResult<BluetoothSliceableData> deviceKeyItem(const P256PrivateKey& key)
{
    // A secure-memory buffer is cleared when it is freed.
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_secmem()), BIO_free);
    // The null cipher makes OpenSSL write the PKCS #8 text unencrypted, so no passphrase is
    // involved.
    if (!bio || PEM_write_bio_PKCS8PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return pemError(QStringLiteral("could not write the server key"));
    }
    char* text = nullptr;
    // The pointer borrows the BIO's buffer, which is freed on return. The length marks the end, as
    // the text has no guaranteed terminating NUL.
    const long length = BIO_get_mem_data(bio.get(), &text);
    return BluetoothSliceableData(BluetoothSliceableData::DataType::tlsk, QByteArrayView(text, length));
}

} // namespace

CertificateResult<BluetoothSliceableData> certificateItem(BluetoothSliceableData::DataType type,
                                                          CertificateManager& manager)
{
    using DataType = BluetoothSliceableData::DataType;
    if (type == DataType::cacr) {
        return BluetoothSliceableData(type, manager.caCertificates().rootCertificate().pem().toUtf8());
    }
    CertificateResult<TLSCredentials> credentials = manager.serverCredentials();
    if (!credentials) {
        return credentials.error();
    }
    if (type == DataType::srvc) {
        const std::optional<QString> chain = credentials->trustChainPEM();
        if (!chain) {
            return pemError(QStringLiteral("the server credentials have no trust chain"));
        }
        return BluetoothSliceableData(type, chain->toUtf8());
    }
    // Whatever is neither cacr nor srvc is handled as the key.
    if (!credentials->privateKey()) {
        return pemError(QStringLiteral("the server credentials have no private key"));
    }
    return deviceKeyItem(*credentials->privateKey());
}
