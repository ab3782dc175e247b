#pragma once

#include <QByteArray>
#include <QNetworkRequest>

#include <optional>

// A request ready for QNetworkAccessManager::sendCustomRequest(): the network request carries the URL, the header
// fields and the transfer timeout; method and body travel beside it.
struct UrlRequest final {
    QNetworkRequest request;
    QByteArray method;
    std::optional<QByteArray> body;
};
