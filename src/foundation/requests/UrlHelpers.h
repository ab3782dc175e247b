#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

// Query helpers around the requests: the firmware update adds the "offset" of each piece to its URL, and the
// secure channel reads it back.

// One query item (name = key, value = value) per entry of the map, in the map's order.
QList<QPair<QString, QString>> urlQueryItems(const QMap<QString, QString>& parameters);

// The URL with its query replaced by the parameters. An empty map gives the URL unchanged (its query included); an
// invalid URL, or one that cannot be formed with the new query, gives nothing.
std::optional<QUrl> urlByAppeningParams(const QUrl& url, const QMap<QString, QString>& parameters);

// The decoded value of the first query item with exactly that name; nothing when the URL is invalid, has no such
// item, or the first such item has no value ("?offset" as opposed to "?offset=").
std::optional<QString> firstValueForParam(const QUrl& url, const QString& name);
