#include "devices/discovery/NetService.h"

#include "foundation/requests/TxtRecord.h"

NetService::NetService(const QString& name, const QString& type, const QString& domain)
    : m_name(name), m_type(type), m_domain(domain)
{
    if (!m_type.endsWith(QLatin1Char('.'))) {
        m_type.append(QLatin1Char('.'));
    }
}

void NetService::setHostName(const QString& hostName)
{
    m_hostName = hostName;
}

void NetService::setPort(int port)
{
    m_port = port;
}

void NetService::setAddresses(const QList<QHostAddress>& addresses)
{
    m_addresses = addresses;
}

void NetService::setTxtRecordData(const QByteArray& txtRecordData)
{
    m_txtRecordData = txtRecordData;
}

std::optional<QString> NetService::txtRecordValue(const QString& key) const
{
    return ::txtRecordValue(m_txtRecordData, key);
}

bool NetService::operator==(const NetService& other) const
{
    return m_name == other.m_name && m_type == other.m_type && m_domain == other.m_domain;
}

size_t qHash(const NetService& service, size_t seed)
{
    return qHashMulti(seed, service.name(), service.type(), service.domain());
}
