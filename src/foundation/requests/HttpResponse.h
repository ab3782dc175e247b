#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// What a connection reports about a reply besides its body: the HTTP status (the USB and secure-channel
// connections report their own statuses in the same terms) and the reply's header fields.
struct HttpResponse final {
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headerFields;

    // The status's reason phrase in lower case ("not found" for 404), as the log shows it; codes without a phrase
    // of their own get their class ("client error" for 499).
    static QString localizedString(int statusCode);
};
