/*
 * Checks how the bytes of an update feed become a list of items, or one refusal text for the whole
 * feed. Two helpers unwrap the parser's result, one for feeds that should be read and one for
 * those that should be refused. Broken, foreign or oversized documents are refused as a whole,
 * whereas an item without a usable version or with an overlong text is left out and the rest of
 * the feed is still read.
 */
#include "updates/AppcastParser.h"
#include "tests/support/updatefeed/FakeUpdateFeed.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// An unexpected refusal is recorded as a failure with its text. The empty list returned then makes
// the size checks of the callers stop their test before they index into it.
QList<AppcastItem> parsedAppcastItems(const QByteArray& feed)
{
    const AppcastParser::Result result = AppcastParser::parse(feed);
    if (const auto* error = std::get_if<QString>(&result)) {
        ADD_FAILURE() << "refused: " << error->toStdString();
        return {};
    }
    return std::get<QList<AppcastItem>>(result);
}

// Gives an empty string when the feed was accepted. An empty string contains none of the expected
// reasons, so a feed wrongly let through fails its case.
QString appcastRefusal(const QByteArray& feed)
{
    const AppcastParser::Result result = AppcastParser::parse(feed);
    return std::holds_alternative<QString>(result) ? std::get<QString>(result) : QString();
}

// A feed around the items' inner XML, the version namespace bound to "u".
QByteArray appcastWithItems(const QByteArray& items)
{
    return R"(<?xml version="1.0" encoding="utf-8"?><rss version="2.0" xmlns:u="urn:any-feed-namespace"><channel>)"
           "<title>Lumidock</title>" +
           items + "</channel></rss>";
}

TEST(AppcastParserTest, ReadsVersionsFromElementsOrFromTheEnclosure)
{
    // The two releases differ in their last field, so that both places for the version are
    // covered. The items must come out in the order of the feed.
    const QByteArray feed = FakeUpdateFeed::appcast({
        {QStringLiteral("520"), QStringLiteral("3.3"), QStringLiteral("https://example.org/3.3"), false},
        {QStringLiteral("512"), QStringLiteral("3.2"), QStringLiteral("https://example.org/3.2"), true},
    });
    const QList<AppcastItem> items = parsedAppcastItems(feed);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], (AppcastItem{QStringLiteral("Version 3.3"), QStringLiteral("520"), QStringLiteral("3.3"),
                                     QUrl(QStringLiteral("https://example.org/3.3"))}));
    EXPECT_EQ(items[1].version, QStringLiteral("512"));
    EXPECT_EQ(items[1].displayVersion, QStringLiteral("3.2"));
    EXPECT_EQ(items[1].releasePage, QUrl(QStringLiteral("https://example.org/3.2")));
}

TEST(AppcastParserTest, TakesItemsApartAsTheyCome)
{
    // Four items go in and two come out, those with versions 7 and 8.
    const QByteArray feed = appcastWithItems(
        // The element wins over the enclosure's attribute; without a short version the version is shown.
        R"(<item><u:version>7</u:version><enclosure u:version="6" url="https://example.org/x.deb"/></item>)"
        // No version at all, or only RSS's own (namespace-less) one: left out.
        R"(<item><title>no version</title><link>https://example.org/none</link></item>)"
        R"(<item><version>9</version></item>)"
        // Unknown elements, nested ones included, are passed over.
        R"(<item><u:version> 8 </u:version><description><p>notes</p></description><u:other>x</u:other></item>)");
    const QList<AppcastItem> items = parsedAppcastItems(feed);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].version, QStringLiteral("7"));
    EXPECT_EQ(items[0].displayVersion, QStringLiteral("7"));
    EXPECT_EQ(items[1].version, QStringLiteral("8")) << "texts are trimmed";
}

TEST(AppcastParserTest, RefusesWhatIsNotAWellFormedFeed)
{
    // The reason is a part of the refusal text, so a case passes just when the feed is refused on
    // the intended ground.
    struct RefusedFeed {
        const char* name;
        QByteArray feed;
        const char* reason;
    };
    // In the cut-off feed the closing channel and rss tags take 16 characters, so chopping 20 also
    // breaks the version's end tag. The entity b would expand to a mere 60 characters: it is the
    // document type that is refused, not the size. The blanks alone fill the limit of the last
    // case, and the XML around them goes past it.
    const std::vector<RefusedFeed> cases = {
        {"empty", QByteArray(), "not well-formed"},
        {"only a declaration", R"(<?xml version="1.0"?>)", "not well-formed"},
        {"not XML", "{\"version\": 3}", "not well-formed"},
        {"another document", "<html><body>moved</body></html>", "not RSS"},
        {"cut off", appcastWithItems("<item><u:version>7</u:version>").chopped(20), "not well-formed"},
        {"undeclared entity", appcastWithItems("<item><u:version>&x;</u:version></item>"), "not well-formed"},
        // Entities can only be declared in a document type: none is ever read, external or internal.
        {"external entity",
         R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY x SYSTEM "file:///etc/passwd">]>)"
         R"(<rss xmlns:u="urn:x"><channel><item><u:version>&x;</u:version></item></channel></rss>)",
         "document type"},
        {"entity expansion",
         R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;">]>)"
         R"(<rss xmlns:u="urn:x"><channel><item><u:version>&b;</u:version></item></channel></rss>)",
         "document type"},
        {"too large", appcastWithItems(QByteArray(AppcastParser::maximumFeedBytes, ' ')), "larger than"},
    };
    for (const RefusedFeed& c : cases) {
        EXPECT_TRUE(appcastRefusal(c.feed).contains(QLatin1String(c.reason)))
            << c.name << ": " << appcastRefusal(c.feed).toStdString();
    }
}

TEST(AppcastParserTest, CapsTextsAndItems)
{
    // One character over the limit, tried once as an element's text and once as an attribute. Even
    // an overlong title costs the whole item, although the version beside it is fine.
    const QByteArray overlong(AppcastParser::maximumTextLength + 1, 'a');
    const QList<AppcastItem> items =
        parsedAppcastItems(appcastWithItems("<item><u:version>1</u:version><title>" + overlong +
                                            "</title></item>"
                                            R"(<item><u:version>2</u:version><enclosure u:shortVersionString=")" +
                                            overlong + R"("/></item><item><u:version>3</u:version></item>)"));
    ASSERT_EQ(items.size(), 1) << "an item with an overlong text is left out";
    EXPECT_EQ(items[0].version, QStringLiteral("3"));

    QByteArray many;
    // The loop runs up to and including the limit and so writes one item too many. The surplus is
    // dropped without the feed being refused.
    for (qsizetype i = 0; i <= AppcastParser::maximumItems; ++i) {
        many += "<item><u:version>" + QByteArray::number(i) + "</u:version></item>";
    }
    EXPECT_EQ(parsedAppcastItems(appcastWithItems(many)).size(), AppcastParser::maximumItems);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
