/*
 * Checks the helpers that write parameters into a URL's query and read them back. The tables cover
 * replacing a query, URLs that QUrl considers invalid, and repeated or empty parameters. One test
 * joins both directions to show that escaping on the way in is undone on the way out.
 */
#include "foundation/requests/UrlHelpers.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

QUrl url(const char* text)
{
    return QUrl(QLatin1String(text));
}

TEST(UrlHelpersTest, QueryItemsFollowTheMap)
{
    EXPECT_TRUE(urlQueryItems({}).isEmpty());
    // QMap iterates in key order, so "a" comes before "offset" although the call below lists them
    // the other way round.
    const QList<QPair<QString, QString>> expected = {{QStringLiteral("a"), QStringLiteral("1")},
                                                     {QStringLiteral("offset"), QStringLiteral("4096")}};
    EXPECT_EQ(
        urlQueryItems({{QStringLiteral("offset"), QStringLiteral("4096")}, {QStringLiteral("a"), QStringLiteral("1")}}),
        expected);
}

TEST(UrlHelpersTest, AppendingParametersReplacesTheQuery)
{
    const QMap<QString, QString> offset = {{QStringLiteral("offset"), QStringLiteral("8192")}};
    // Parameters replace the old query as a whole, so x=1 disappears too. Port 99999 is above
    // 65535 and makes the URL invalid, which gives nullopt; with no parameters the input comes
    // back as it is, even then.
    const struct {
        QUrl input;
        QMap<QString, QString> parameters;
        std::optional<QUrl> expected;
    } cases[] = {
        {url("http://10.0.0.2:9123/velbrin/firmware-update/data"), offset,
         url("http://10.0.0.2:9123/velbrin/firmware-update/data?offset=8192")},
        {url("http://10.0.0.2/data?offset=4096&x=1"), offset, url("http://10.0.0.2/data?offset=8192")},
        {url("http://10.0.0.2/data?offset=4096"), {}, url("http://10.0.0.2/data?offset=4096")},
        {url("http://10.0.0.2:99999/data"), offset, std::nullopt},
        {url("http://10.0.0.2:99999/data"), {}, url("http://10.0.0.2:99999/data")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(urlByAppeningParams(c.input, c.parameters), c.expected) << c.input.toString().toStdString();
    }
}

TEST(UrlHelpersTest, ParameterValuesSurviveTheRoundTrip)
{
    // Holds the query separators, a plus, a percent sign, a space, a slash and a non-ASCII letter;
    // an unescaped & would cut the value off after "a".
    const QString awkward = QStringLiteral("a&b=c d+e%f/ü");
    const std::optional<QUrl> built =
        urlByAppeningParams(url("http://10.0.0.2/data"), {{QStringLiteral("name"), awkward}});
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(firstValueForParam(*built, QStringLiteral("name")), awkward);
}

TEST(UrlHelpersTest, ReadsTheFirstValueOfAParameter)
{
    // The first occurrence decides: "offset&offset=5" gives nullopt because the first has no
    // value. Names are case-sensitive, and values are decoded, so %34%30 reads as 40.
    const struct {
        const char* url;
        const char* name;
        std::optional<QString> expected;
    } cases[] = {
        {"http://h/data?offset=4096&offset=8192", "offset", QStringLiteral("4096")},
        {"http://h/data?a=1&offset=%34%30", "offset", QStringLiteral("40")},
        {"http://h/data?offset=", "offset", QString(QLatin1String(""))},
        {"http://h/data?offset&offset=5", "offset", std::nullopt},
        {"http://h/data?Offset=5", "offset", std::nullopt},
        {"http://h/data", "offset", std::nullopt},
        {"http://h:99999/data?offset=5", "offset", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstValueForParam(url(c.url), QLatin1String(c.name)), c.expected) << c.url;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
