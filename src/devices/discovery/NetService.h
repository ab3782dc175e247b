#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

// A DNS-SD service instance by which a light was found, with what resolving it gave: the host name, the port, the
// addresses of the host and the raw TXT record. A light keeps the service it was made for; discovery fills it
// from the resolver.
//
// Two services are the same service when their name, type and domain are equal, as DNS-SD identifies an instance;
// the resolved data takes no part (a service resolved again is still the same service).
class NetService final {
public:
    // The type is kept in its fully qualified form with a trailing dot ("_vlb._tcp."); a type given without one
    // gets it. An empty domain stands for the default domain.
    NetService(const QString& name, const QString& type, const QString& domain = QString());

    const QString& name() const { return m_name; }
    const QString& type() const { return m_type; }
    const QString& domain() const { return m_domain; }

    // Empty until resolved.
    const QString& hostName() const { return m_hostName; }
    void setHostName(const QString& hostName);
    // 0 until resolved.
    int port() const { return m_port; }
    void setPort(int port);
    const QList<QHostAddress>& addresses() const { return m_addresses; }
    void setAddresses(const QList<QHostAddress>& addresses);
    // In its wire form: length-prefixed "key=value" strings.
    const QByteArray& txtRecordData() const { return m_txtRecordData; }
    void setTxtRecordData(const QByteArray& txtRecordData);

    // The text value of the TXT record's key; nothing when it is missing, has no value or is not UTF-8.
    std::optional<QString> txtRecordValue(const QString& key) const;

    // Whether this resolution of the service leads elsewhere than the earlier one: another host or port, or another
    // address of a family both have. A host announces an address of each family it has (A and AAAA) and a resolution
    // gives whichever comes first, so one that gives the other family, or an address the earlier one had, still
    // leads to the same host.
    bool hasMovedFrom(const NetService& earlier) const;

    bool operator==(const NetService& other) const;

private:
    QString m_name;
    QString m_type;
    QString m_domain;
    QString m_hostName;
    int m_port = 0;
    QList<QHostAddress> m_addresses;
    QByteArray m_txtRecordData;
};

size_t qHash(const NetService& service, size_t seed = 0);
