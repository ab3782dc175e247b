/*
 * Judges an address by its scheme and, for plain http, by its host as well.
 */
#include "foundation/requests/ServiceAddress.h"

#include <QHostAddress>

bool ServiceAddress::isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString ServiceAddress::refusal(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) {
        return QStringLiteral("not a valid address");
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return {};
    }
    if (scheme == QLatin1String("http")) {
        return isLoopbackHost(url.host()) ? QString()
                                          : QStringLiteral("plain http is accepted only for a loopback host");
    }
    return QStringLiteral("the scheme must be https");
}
