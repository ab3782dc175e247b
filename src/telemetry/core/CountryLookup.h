#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class Clock;
class QNetworkAccessManager;

// Asks an IP-to-country service for the country of this computer's public address: one GET of the service's address,
// bounded in time on the clock and in size. The reply is a JSON object whose string member "country" is taken only
// when it is two upper-case letters, so that no other text reaches the analytics events as a country. Any failure
// gives nothing, without a retry. Lives on the thread that made it, which needs an event loop.
class CountryLookup final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountryLookup)

public:
    static constexpr std::chrono::seconds timeout{5};
    static constexpr qint64 maximumReplyBytes = 64 * 1024;

    explicit CountryLookup(Clock& clock, QObject* parent = nullptr);
    ~CountryLookup() override;

    // `done` is called once on this object's thread with the country code, or nothing.
    void lookUp(const QUrl& url, std::function<void(std::optional<QString>)> done);

    // The country code in a reply body, or nothing.
    static std::optional<QString> countryFrom(const QByteArray& body);

private:
    Clock& m_clock;
    QNetworkAccessManager* m_network;
};
