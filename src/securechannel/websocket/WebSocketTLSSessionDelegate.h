#pragma once

#include "securechannel/certificates/CertificateManager.h"
#include "securechannel/websocket/WebSocketSessionDelegate.h"

#include <QList>
#include <QSslCertificate>
#include <QSslKey>

#include <memory>
#include <optional>
#include <vector>

// The TLS side of a light's secure channel, over the certificate authority of the light's certificates folder.
//
// Trust: the authority's root and intermediate are the only anchors; no system authority counts. A light's server
// certificate carries no name of the light (the set-up cannot know under which host name or address the light
// will be reached), so a handshake whose only complaint is the host name goes on: its chain has verified to our
// anchors. Any other complaint ends the handshake.
//
// Identity: the client leaf that the certificate manager issues, presented with its chain (leaf, intermediate).
// It is issued for the first secure connection and then kept by the manager, so every later connection of the same
// light presents the same leaf. When it cannot be issued the handshake goes on without a client certificate and the
// light decides.
class WebSocketTLSSessionDelegate final : public WebSocketSessionDelegate {
public:
    explicit WebSocketTLSSessionDelegate(std::unique_ptr<CertificateManager> certificateManager);

    CertificateManager& certificateManager() const { return *m_certificateManager; }

    QSslConfiguration sslConfiguration() override;
    bool acceptsPeerDespite(const QList<QSslError>& errors) override;

    // True when the errors say only that the light's certificate does not name the host.
    bool evaluateDeviceCredential(const QList<QSslError>& errors) const;

    struct ClientCredential final {
        QList<QSslCertificate> certificateChain;
        QSslKey privateKey;
    };
    std::optional<ClientCredential> getClientUrlCredential() const;

    QList<QSslCertificate> getTrustedCACertificates() const;

private:
    // The certificates in Qt's form, in order; those that do not convert are logged and left out.
    static QList<QSslCertificate> qtCertificates(const std::vector<X509Certificate>& certificates);

    std::unique_ptr<CertificateManager> m_certificateManager;
};
