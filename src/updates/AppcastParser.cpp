/*
 * Turns the bytes of an update feed into a list of items in one forward pass, or into a text
 * saying why the feed was refused. parse() checks the size, readProlog() advances to the root, and
 * readChannel() and readItem() each go one level deeper. They share one stream reader, whose
 * position is the state: a function that handles an element must leave the reader at that
 * element's end, or its caller's loop loses its level. The loops simply stop on an XML error,
 * which parse() reports at the end.
 */
#include "updates/AppcastParser.h"

#include <QXmlStreamReader>

#include <optional>

namespace {

bool isPlain(const QXmlStreamReader& reader, QLatin1String name)
{
    return reader.namespaceUri().isEmpty() && reader.name() == name;
}

// The version elements and attributes belong to the feed's own namespace, never to RSS's (which has none).
bool isVersionName(QStringView namespaceUri, QStringView name, QLatin1String expected)
{
    return !namespaceUri.isEmpty() && name == expected;
}

// The element's text, trimmed; nothing when it holds elements or is longer than the cap.
std::optional<QString> elementText(QXmlStreamReader& reader)
{
    // Text inside child elements is skipped, and only the element's own text counts towards the
    // cap, after trimming.
    const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
    if (text.size() > AppcastParser::maximumTextLength) {
        return std::nullopt;
    }
    return text;
}

struct ItemFields {
    std::optional<QString> title;
    std::optional<QString> link;
    std::optional<QString> version;
    std::optional<QString> shortVersion;
    std::optional<QString> enclosureVersion;
    std::optional<QString> enclosureShortVersion;
    // Once set it stays set, so a later, shorter duplicate of the same element cannot bring the
    // item back.
    bool overlong = false;
};

void readEnclosure(QXmlStreamReader& reader, ItemFields& fields)
{
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        const QString value = attribute.value().trimmed().toString();
        // The length is checked before the name, so an overlong attribute of any kind, such as a
        // download address, drops the whole item.
        if (value.size() > AppcastParser::maximumTextLength) {
            fields.overlong = true;
        } else if (isVersionName(attribute.namespaceUri(), attribute.name(), QLatin1String("version"))) {
            fields.enclosureVersion = value;
        } else if (isVersionName(attribute.namespaceUri(), attribute.name(), QLatin1String("shortVersionString"))) {
            fields.enclosureShortVersion = value;
        }
    }
    // Moves to the enclosure's end, so that readItem() goes on with the item's next child.
    reader.skipCurrentElement();
}

void readText(QXmlStreamReader& reader, std::optional<QString>& field, bool& overlong)
{
    // A repeated element overwrites the earlier one, so the last one counts.
    field = elementText(reader);
    overlong = overlong || !field;
}

// An item's fields; nothing when it gives no version or a text is too long. Elements win over the enclosure's
// attributes.
std::optional<AppcastItem> readItem(QXmlStreamReader& reader)
{
    ItemFields fields;
    while (reader.readNextStartElement()) {
        if (isPlain(reader, QLatin1String("title"))) {
            readText(reader, fields.title, fields.overlong);
        } else if (isPlain(reader, QLatin1String("link"))) {
            readText(reader, fields.link, fields.overlong);
        } else if (isPlain(reader, QLatin1String("enclosure"))) {
            readEnclosure(reader, fields);
        } else if (isVersionName(reader.namespaceUri(), reader.name(), QLatin1String("version"))) {
            readText(reader, fields.version, fields.overlong);
        } else if (isVersionName(reader.namespaceUri(), reader.name(), QLatin1String("shortVersionString"))) {
            readText(reader, fields.shortVersion, fields.overlong);
        } else {
            reader.skipCurrentElement();
        }
    }
    // An element that is present but empty still wins over the enclosure's attribute, and the item
    // is then left out for lack of a version.
    const QString version = fields.version.value_or(fields.enclosureVersion.value_or(QString()));
    if (fields.overlong || version.isEmpty()) {
        return std::nullopt;
    }
    QString shortVersion = fields.shortVersion.value_or(fields.enclosureShortVersion.value_or(QString()));
    // An empty short version falls back to the build version. A missing link, or one that strict
    // parsing rejects, does not drop the item; its page is then just not a valid URL.
    return AppcastItem{fields.title.value_or(QString()), version, shortVersion.isEmpty() ? version : shortVersion,
                       QUrl(fields.link.value_or(QString()), QUrl::StrictMode)};
}

void readChannel(QXmlStreamReader& reader, QList<AppcastItem>& items)
{
    while (reader.readNextStartElement()) {
        if (!isPlain(reader, QLatin1String("item"))) {
            reader.skipCurrentElement();
            continue;
        }
        std::optional<AppcastItem> item = readItem(reader);
        // Items past the cap are still read, which keeps the reader in step, but not stored. The
        // list is shared by all channels, so the cap holds for the feed as a whole.
        if (item && items.size() < AppcastParser::maximumItems) {
            items.append(std::move(*item));
        }
    }
}

// Up to the root element; a document type declaration refuses the feed, since only it can declare entities.
std::optional<QString> readProlog(QXmlStreamReader& reader)
{
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return QStringLiteral("the feed declares a document type");
        case QXmlStreamReader::StartElement:
            return isPlain(reader, QLatin1String("rss")) ? std::nullopt
                                                         : std::optional(QStringLiteral("the feed is not RSS"));
        default:
            break;
        }
    }
    return QStringLiteral("the feed has no document element");
}

} // namespace

AppcastParser::Result AppcastParser::parse(const QByteArray& feed)
{
    if (feed.size() > maximumFeedBytes) {
        return QStringLiteral("the feed is larger than %1 bytes").arg(maximumFeedBytes);
    }
    QXmlStreamReader reader(feed);
    // Broken XML before the root also ends in a refusal text; it is passed over here so that the
    // more exact message with the line number is given below.
    if (std::optional<QString> refusal = readProlog(reader); refusal && !reader.hasError()) {
        return *refusal;
    }
    QList<AppcastItem> items;
    // The reader stands on the root's start tag, so this loop visits the root's direct children.
    while (!reader.hasError() && reader.readNextStartElement()) {
        if (isPlain(reader, QLatin1String("channel"))) {
            readChannel(reader, items);
        } else {
            reader.skipCurrentElement();
        }
    }
    // Up to the end, so that a document broken after its last item is refused too.
    while (!reader.hasError() && !reader.atEnd()) {
        reader.readNext();
    }
    // Items already collected are discarded on an error, so a caller never gets part of a broken
    // feed.
    if (reader.hasError()) {
        return QStringLiteral("the feed is not well-formed XML (line %1: %2)")
            .arg(QString::number(reader.lineNumber()), reader.errorString());
    }
    return items;
}
