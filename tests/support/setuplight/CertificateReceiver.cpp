#include "tests/support/setuplight/CertificateReceiver.h"

#include "bluetooth/records/Crc16.h"

#include <QtEndian>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>

namespace {

constexpr qsizetype headerLength = 12;
constexpr qsizetype maximumSliceLength = 242;
constexpr quint8 lastPacketBit = 0x80;

std::vector<QByteArray> pemBlocks(const QByteArray& text)
{
    static const QByteArray end = QByteArrayLiteral("-----END CERTIFICATE-----");
    std::vector<QByteArray> blocks;
    qsizetype start = 0;
    for (qsizetype found = text.indexOf(end); found >= 0; found = text.indexOf(end, start)) {
        blocks.push_back(text.mid(start, found + end.size() - start).trimmed());
        start = found + end.size();
    }
    return blocks;
}

} // namespace

CertificateReceiver::CertificateReceiver(std::optional<X509Certificate> expectedRoot, bool holdsRoot)
    : m_expectedRoot(std::move(expectedRoot))
{
    if (holdsRoot) {
        m_root = m_expectedRoot;
    }
}

void CertificateReceiver::fail(const QString& reason)
{
    m_errors.append(reason);
    m_frame.clear();
    m_nextIndex = 0;
}

void CertificateReceiver::packetReceived(QByteArrayView packet)
{
    if (packet.size() < 3 || packet.size() > maximumSliceLength + 2) {
        fail(QStringLiteral("packet of %1 bytes").arg(packet.size()));
        return;
    }
    if (static_cast<quint8>(packet.at(0)) != packet.size()) {
        fail(QStringLiteral("length byte %1 on a packet of %2 bytes")
                 .arg(static_cast<quint8>(packet.at(0)))
                 .arg(packet.size()));
        return;
    }
    const quint8 indexByte = static_cast<quint8>(packet.at(1));
    const bool isLast = (indexByte & lastPacketBit) != 0;
    const int index = indexByte & ~lastPacketBit;
    if (index != m_nextIndex) {
        fail(QStringLiteral("packet index %1 where %2 was due").arg(index).arg(m_nextIndex));
        return;
    }
    if (!isLast && packet.size() != maximumSliceLength + 2) {
        fail(QStringLiteral("short packet %1 before the last").arg(index));
        return;
    }
    m_frame.append(packet.sliced(2));
    ++m_nextIndex;
    if (isLast) {
        const QByteArray frame = m_frame;
        m_frame.clear();
        m_nextIndex = 0;
        frameReceived(frame);
    }
}

void CertificateReceiver::frameReceived(const QByteArray& frame)
{
    if (frame.size() < headerLength) {
        fail(QStringLiteral("frame of %1 bytes").arg(frame.size()));
        return;
    }
    const QString tag = QString::fromLatin1(frame.first(4));
    const quint32 length = qFromLittleEndian<quint32>(frame.constData() + 4);
    const quint16 payloadCrc = qFromLittleEndian<quint16>(frame.constData() + 8);
    const quint16 headerCrc = qFromLittleEndian<quint16>(frame.constData() + 10);
    const QByteArray payload = frame.sliced(headerLength);
    if (setupCrc16(QByteArrayView(frame).first(10)) != headerCrc) {
        fail(QStringLiteral("%1: header CRC mismatch").arg(tag));
    } else if (length != static_cast<quint32>(payload.size())) {
        fail(QStringLiteral("%1: length %2 with %3 payload bytes").arg(tag).arg(length).arg(payload.size()));
    } else if (setupCrc16(payload) != payloadCrc) {
        fail(QStringLiteral("%1: payload CRC mismatch").arg(tag));
    } else if (payload.count('\n') != payload.count("\r\n")) {
        fail(QStringLiteral("%1: a line feed without carriage return").arg(tag));
    } else {
        QByteArray text = payload;
        text.replace("\r\n", "\n");
        itemReceived(tag, text);
    }
}

void CertificateReceiver::itemReceived(const QString& tag, const QByteArray& text)
{
    if (tag == QLatin1String("CACR")) {
        CertificateResult<X509Certificate> root = X509Certificate::fromPem(text);
        if (!root) {
            fail(QStringLiteral("CACR: %1").arg(root.error().localizedDescription()));
            return;
        }
        if (m_expectedRoot && root->der() != m_expectedRoot->der()) {
            fail(QStringLiteral("CACR: not the installation's root"));
            return;
        }
        m_root = root.take();
    } else if (tag == QLatin1String("SRVC")) {
        std::vector<X509Certificate> chain;
        for (const QByteArray& block : pemBlocks(text)) {
            CertificateResult<X509Certificate> certificate = X509Certificate::fromPem(block);
            if (!certificate) {
                fail(QStringLiteral("SRVC: %1").arg(certificate.error().localizedDescription()));
                return;
            }
            chain.push_back(certificate.take());
        }
        if (chain.size() != 2) {
            fail(QStringLiteral("SRVC: %1 certificates instead of leaf and intermediate").arg(chain.size()));
            return;
        }
        m_chain = std::move(chain);
    } else if (tag == QLatin1String("TLSK")) {
        if (!text.startsWith("-----BEGIN PRIVATE KEY-----")) {
            fail(QStringLiteral("TLSK: not a PKCS #8 key"));
            return;
        }
        CertificateResult<P256PrivateKey> key = P256PrivateKey::fromPem(text);
        if (!key) {
            fail(QStringLiteral("TLSK: %1").arg(key.error().localizedDescription()));
            return;
        }
        m_key = key.take();
    } else {
        fail(QStringLiteral("unknown tag %1").arg(tag));
        return;
    }
    m_framesReceived.append(tag);
    m_itemBytes += text.size();
}

bool CertificateReceiver::isComplete() const
{
    if (!m_root || m_chain.size() != 2 || !m_key) {
        return false;
    }
    X509* leaf = m_chain[0].get();
    if (X509_check_private_key(leaf, m_key->get()) != 1) {
        return false;
    }
    const std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    const auto freeStack = [](STACK_OF(X509) * stack) { sk_X509_free(stack); };
    const std::unique_ptr<STACK_OF(X509), decltype(freeStack)> untrusted(sk_X509_new_null(), freeStack);
    const std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                                  X509_STORE_CTX_free);
    if (!store || !untrusted || !context || X509_STORE_add_cert(store.get(), m_root->get()) != 1 ||
        sk_X509_push(untrusted.get(), m_chain[1].get()) <= 0 ||
        X509_STORE_CTX_init(context.get(), store.get(), leaf, untrusted.get()) != 1) {
        return false;
    }
    return X509_verify_cert(context.get()) == 1;
}
