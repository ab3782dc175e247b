/*
 * Serves an update feed over HTTP on the loopback address, with answers a test can hold back,
 * redirect or replace. Each request is counted, then answered at once or kept until the held ones
 * are released. An answer follows the settings in force when it is sent, not those from when its
 * request came.
 */
#include "tests/support/updatefeed/FakeUpdateFeed.h"

#include "tests/support/lightsim/HttpConnection.h"
#include "tests/support/lightsim/HttpServer.h"

#include <QXmlStreamWriter>

QByteArray FakeUpdateFeed::appcast(const QList<Release>& releases)
{
    const QString ns = QString::fromLatin1(versionNamespace);
    QByteArray document;
    QXmlStreamWriter writer(&document);
    writer.writeStartDocument();
    // Written before the first element, so the prefix is declared on the root and holds for every
    // item.
    writer.writeNamespace(ns, QStringLiteral("u"));
    writer.writeStartElement(QStringLiteral("rss"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    writer.writeStartElement(QStringLiteral("channel"));
    writer.writeTextElement(QStringLiteral("title"), QStringLiteral("Lumidock"));
    for (const Release& release : releases) {
        writer.writeStartElement(QStringLiteral("item"));
        writer.writeTextElement(QStringLiteral("title"), QStringLiteral("Version ") + release.shortVersion);
        writer.writeTextElement(QStringLiteral("link"), release.link);
        // The version stands either in the enclosure's attributes or in elements of the item
        // itself, so tests can cover both forms.
        if (release.inEnclosure) {
            writer.writeStartElement(QStringLiteral("enclosure"));
            writer.writeAttribute(ns, QStringLiteral("version"), release.version);
            writer.writeAttribute(ns, QStringLiteral("shortVersionString"), release.shortVersion);
            writer.writeEndElement();
        } else {
            writer.writeTextElement(ns, QStringLiteral("version"), release.version);
            writer.writeTextElement(ns, QStringLiteral("shortVersionString"), release.shortVersion);
        }
        writer.writeEndElement();
    }
    // Also closes the channel and the root, which are still open here.
    writer.writeEndDocument();
    return document;
}

FakeUpdateFeed::FakeUpdateFeed(QObject* parent)
    : QObject(parent), m_server(HttpServer::onLoopback("the fake update feed", this, &FakeUpdateFeed::handle))
{
    // Kept apart from the server, so the address stays the same after the server stops.
    m_port = m_server->serverPort();
}

FakeUpdateFeed::~FakeUpdateFeed() = default;

QUrl FakeUpdateFeed::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(m_port));
}

void FakeUpdateFeed::stop()
{
    m_server->dropConnections();
    m_server->close();
}

void FakeUpdateFeed::releaseHeld()
{
    // Cleared first, so a request that comes in during the loop is answered and not held again.
    m_hold = false;
    // The list is emptied before the loop, which walks its own copy; connections that ended while
    // held are skipped.
    for (const auto& [connection, path] : std::exchange(m_held, {})) {
        if (connection) {
            answer(*connection, path);
        }
    }
}

void FakeUpdateFeed::handle(const QPointer<HttpConnection>& connection, const HttpRequest& request)
{
    // Counted before the check, so a request whose connection is already gone counts too.
    ++m_requestCount;
    if (!connection) {
        return;
    }
    if (m_hold) {
        m_held.append({connection, request.path});
        return;
    }
    answer(*connection, request.path);
}

void FakeUpdateFeed::answer(HttpConnection& connection, const QString& path)
{
    // A redirect goes before everything else: it answers any path, and the set status and body are
    // not used.
    if (m_redirect.isValid()) {
        connection.respond({302, {}, {{"Location", m_redirect.toEncoded()}}});
    } else if (path != QLatin1String("/feed.xml")) {
        connection.respond({404, {}});
    } else {
        connection.respond({m_status, m_body, {{"Content-Type", "application/rss+xml"}}});
    }
}
