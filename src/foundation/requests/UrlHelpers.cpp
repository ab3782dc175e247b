/*
 * Turns a parameter map into a URL query and reads single values back out of one, working on a
 * copy of the URL it is given.
 */
#include "foundation/requests/UrlHelpers.h"

#include <QUrlQuery>

QList<QPair<QString, QString>> urlQueryItems(const QMap<QString, QString>& parameters)
{
    QList<QPair<QString, QString>> items;
    items.reserve(parameters.size());
    // QMap iterates in ascending key order, so equal maps give the same query.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        items.append({it.key(), it.value()});
    }
    return items;
}

std::optional<QUrl> urlByAppeningParams(const QUrl& url, const QMap<QString, QString>& parameters)
{
    // Tested before validity, so an empty map hands back even an invalid URL.
    if (parameters.isEmpty()) {
        return url;
    }
    if (!url.isValid()) {
        return std::nullopt;
    }
    QUrlQuery query;
    query.setQueryItems(urlQueryItems(parameters));
    QUrl result = url;
    result.setQuery(query);
    if (!result.isValid()) {
        return std::nullopt;
    }
    return result;
}

std::optional<QString> firstValueForParam(const QUrl& url, const QString& name)
{
    if (!url.isValid()) {
        return std::nullopt;
    }
    // Full decoding means that "?name=a%20b" yields "a b".
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& [itemName, value] : items) {
        if (itemName == name) {
            // QUrlQuery keeps "?name" (no value) apart from "?name=" (empty value) as a null text.
            return value.isNull() ? std::nullopt : std::optional<QString>(value);
        }
    }
    return std::nullopt;
}
