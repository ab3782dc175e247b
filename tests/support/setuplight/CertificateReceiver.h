#pragma once

#include "securechannel/certificates/P256PrivateKey.h"
#include "securechannel/certificates/X509Certificate.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The light's end of the certificate upload: reassembles the packets of each frame, checking every packet's length
// byte, index and last flag and the frame's tag, length and both CRCs, then reads the item's PEM text. A frame that
// breaks a rule is dropped and the reason kept in errors(). Once it holds all three items it checks that the key
// belongs to the leaf and that the chain verifies against the root it received, which must be the installation's
// root when one is given.
class CertificateReceiver final {
public:
    // A light that holds the root already holds the expected one.
    explicit CertificateReceiver(std::optional<X509Certificate> expectedRoot = std::nullopt, bool holdsRoot = false);

    // One write to the certificate-data characteristic.
    void packetReceived(QByteArrayView packet);

    bool hasRootCertificate() const { return m_root.has_value(); }
    bool hasDeviceChain() const { return !m_chain.empty(); }
    bool hasDeviceKey() const { return m_key.has_value(); }
    // All three held and consistent.
    bool isComplete() const;
    // The items as held, for the light to serve with once it is on the network.
    const std::optional<X509Certificate>& rootCertificate() const { return m_root; }
    // Leaf, then intermediate.
    const std::vector<X509Certificate>& deviceChain() const { return m_chain; }
    const std::optional<P256PrivateKey>& deviceKey() const { return m_key; }

    // Frames received whole and valid, by tag, in order.
    const QStringList& framesReceived() const { return m_framesReceived; }
    const QStringList& errors() const { return m_errors; }
    // The bytes of the items' PEM texts received whole, as the sender held them (line feeds only).
    qsizetype itemBytes() const { return m_itemBytes; }

private:
    void frameReceived(const QByteArray& frame);
    void itemReceived(const QString& tag, const QByteArray& text);
    void fail(const QString& reason);

    std::optional<X509Certificate> m_expectedRoot;
    QByteArray m_frame;
    int m_nextIndex = 0;
    std::optional<X509Certificate> m_root;
    std::vector<X509Certificate> m_chain;
    std::optional<P256PrivateKey> m_key;
    qsizetype m_itemBytes = 0;
    QStringList m_framesReceived;
    QStringList m_errors;
};
