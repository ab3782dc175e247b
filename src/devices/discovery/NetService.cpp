/*
 * Keeps a service's identity apart from what resolving it gave. The setters replace only resolved
 * data, so equality and hash stay the same across resolutions, and hasMovedFrom compares two
 * resolutions of one service.
 */
#include "devices/discovery/NetService.h"

#include "foundation/requests/TxtRecord.h"

#include <algorithm>

NetService::NetService(const QString& name, const QString& type, const QString& domain)
    : m_name(name), m_type(type), m_domain(domain)
{
    // Equality compares the type as text, so "_vlb._tcp" and "_vlb._tcp." must end up as one
    // spelling.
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
    // The leading :: picks the free function; the member of the same name would hide it.
    return ::txtRecordValue(m_txtRecordData, key);
}

bool NetService::hasMovedFrom(const NetService& earlier) const
{
    // DNS names compare without case.
    if (m_port != earlier.m_port || m_hostName.compare(earlier.m_hostName, Qt::CaseInsensitive) != 0) {
        return true;
    }
    for (const QHostAddress& address : m_addresses) {
        if (earlier.m_addresses.contains(address)) {
            return false;
        }
    }
    // No address is shared here. A different IPv4 address after an earlier IPv4 one gives true,
    // only IPv6 after only IPv4 gives false, as does an empty list on either side.
    return std::any_of(m_addresses.cbegin(), m_addresses.cend(), [&earlier](const QHostAddress& address) {
        return std::any_of(earlier.m_addresses.cbegin(), earlier.m_addresses.cend(),
                           [&address](const QHostAddress& old) { return old.protocol() == address.protocol(); });
    });
}

bool NetService::operator==(const NetService& other) const
{
    return m_name == other.m_name && m_type == other.m_type && m_domain == other.m_domain;
}

size_t qHash(const NetService& service, size_t seed)
{
    // Must hash no field that operator== ignores, or equal services would miss each other in a
    // QHash.
    return qHashMulti(seed, service.name(), service.type(), service.domain());
}
