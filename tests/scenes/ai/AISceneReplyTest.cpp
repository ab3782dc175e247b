/*
 * Pins down how a service reply, given as status and body, becomes either a palette with its
 * dynamism or an error. The first tests look at parseScenes alone and show which colours and
 * scenes survive reading. The last one runs handle over a table of statuses and bodies. An error
 * is a variant of the connector's own error and a transport error, so three small helpers read
 * domain, code and description from whichever it holds, and one table can cover both.
 */
#include "scenes/ai/AISceneReply.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Error = ArtificialIntelligenceConnectorError;

AISceneColor colour(qint64 weight, const char* text, const char* description)
{
    return {weight, QString::fromUtf8(text), QString::fromUtf8(description)};
}

// If parsing gave an error, this records the failure and returns an empty list instead of letting
// std::get throw; the caller's size check then ends the test.
QList<AIScene> scenesOf(const QByteArray& body)
{
    std::variant<QList<AIScene>, AISceneRequestError> parsed = AISceneReply::parseScenes(body);
    EXPECT_TRUE(std::holds_alternative<QList<AIScene>>(parsed)) << body.constData();
    return std::holds_alternative<QList<AIScene>>(parsed) ? std::get<QList<AIScene>>(parsed) : QList<AIScene>();
}

TEST(AISceneReplyTest, ReadsScenesWithTheirColoursHeaviestFirst)
{
    // Eight colours go in and five come out. Weight 2.5 is dropped because it isn't whole, while
    // 2.0 counts as 2. The two entries of weight 4 would come first, but one has a number as its
    // colour and the other has no description, so both are dropped. Equal weights keep the order
    // of the reply: #445566 stays ahead of #AABBCC.
    const QList<AIScene> scenes = scenesOf(QByteArrayLiteral(R"({"scenes":[
        {"palette":{"explanation":"Dusk","colors":[
            {"weight":1,"color":"#112233","description":"one"},
            {"weight":3,"color":"#445566","description":"three"},
            {"weight":2.5,"color":"#000000","description":"a fraction"},
            {"weight":2,"color":"#778899","description":"two"},
            {"weight":3,"color":"#AABBCC","description":"three again"},
            {"weight":2.0,"color":"#DDEEFF","description":"two, written with a fraction"},
            {"weight":4,"color":5,"description":"no colour text"},
            {"weight":4,"color":"#FFFFFF"}]},
         "params":{"dynamism":0.4}},
        {"palette":{"colors":[]},"params":{"dynamism":1}}]})"));
    // Ends the test on a wrong size, because the lines below index the list.
    ASSERT_EQ(scenes.size(), 2);
    const QList<AISceneColor> expected = {
        colour(3, "#445566", "three"), colour(3, "#AABBCC", "three again"), colour(2, "#778899", "two"),
        colour(2, "#DDEEFF", "two, written with a fraction"), colour(1, "#112233", "one")};
    EXPECT_EQ(scenes[0].colors, expected);
    EXPECT_EQ(scenes[0].description, QStringLiteral("Dusk"));
    EXPECT_DOUBLE_EQ(scenes[0].dynamism, 0.4);
    // A whole dynamism is a dynamism; a scene without colours stays in the list.
    EXPECT_DOUBLE_EQ(scenes[1].dynamism, 1.0);
    EXPECT_TRUE(scenes[1].colors.isEmpty());
    // The palette's "explanation" becomes the scene's description; without one the field is
    // nullopt, not an empty text.
    EXPECT_EQ(scenes[1].description, std::nullopt);
}

TEST(AISceneReplyTest, SkipsScenesThatDoNotRead)
{
    // The limits of tolerance: a colour object with a bad field costs only that colour, but an
    // entry that is no object, like the 3 here, or a "colors" that is no array costs the whole
    // scene. A dynamism that is missing or not a number does so too.
    const char* const skipped[] = {
        R"({"params":{"dynamism":0.5}})",
        R"({"palette":{"colors":[]}})",
        R"({"palette":{"colors":[]},"params":{"dynamism":"high"}})",
        R"({"palette":{"colors":[]},"params":{}})",
        R"({"palette":{"colors":"red"},"params":{"dynamism":0.5}})",
        R"({"palette":{"colors":[{"weight":1,"color":"#FF0000","description":"red"},3]},"params":{"dynamism":0.5}})",
        R"({"palette":[],"params":{"dynamism":0.5}})",
    };
    for (const char* scene : skipped) {
        // Puts the unreadable scene in front of a good one. One remaining scene with dynamism 0.1,
        // a value none of the skipped scenes has, proves that reading went on past the bad one.
        const QByteArray body =
            QByteArrayLiteral(R"({"scenes":[)") + scene + R"(,{"palette":{"colors":[]},"params":{"dynamism":0.1}}]})";
        const QList<AIScene> scenes = scenesOf(body);
        ASSERT_EQ(scenes.size(), 1) << scene;
        EXPECT_DOUBLE_EQ(scenes[0].dynamism, 0.1) << scene;
    }
}

// One reply and what handle must make of it. A row expects either colours and dynamism or an
// error, never both; fields left out of a row take their defaults and so mean "nothing expected"
// or "not checked".
struct OutcomeCase {
    const char* name;
    int status;
    QByteArray body;
    // The palette expected, or the error's domain and code.
    std::optional<QList<AISceneColor>> colors;
    std::optional<double> dynamism;
    // Empty for a row that expects success; the loop decides by this whether an error must be
    // present.
    QString domain;
    qint64 code = 0;
    // Null leaves the text unchecked, as in the decoding rows, where only domain and code are
    // compared.
    const char* description = nullptr;
};

QString domainOf(const AISceneRequestError& error)
{
    // The domain belongs to the error type as a whole, so no value has to be taken out for it; a
    // transport error carries its domain with it.
    return std::holds_alternative<Error>(error) ? Error::domain() : std::get<TransportError>(error).domain;
}

qint64 codeOf(const AISceneRequestError& error)
{
    return std::holds_alternative<Error>(error) ? std::get<Error>(error).code() : std::get<TransportError>(error).code;
}

QString descriptionOf(const AISceneRequestError& error)
{
    return std::holds_alternative<Error>(error) ? std::get<Error>(error).localizedDescription()
                                                : std::get<TransportError>(error).description;
}

TEST(AISceneReplyTest, EveryStatusHasItsOutcome)
{
    const QString ai = Error::domain();
    const QString decoding = AISceneReply::decodingErrorDomain();
    const QByteArray red = R"({"weight":1,"color":"#FF0000","description":"red"})";
    const QList<AISceneColor> redOnly = {colour(1, "#FF0000", "red")};
    // Neither byte can occur in valid UTF-8, so a 422 with this body ends as a decoding error and
    // not as a missing key.
    const QByteArray notUtf8("\xff\xfe", 2);
    // Rows that look alike differ on purpose. An empty scenes list is code 0, but a list without a
    // usable scene is code 3. In "first usable scene" the only colour of the first scene has
    // weight 2.5 and is dropped, so palette and dynamism 0.2 both come from the second. For a 422
    // the first entry with a "msg" supplies the text, here the second of three, and an empty
    // detail list quotes the whole body instead.
    const OutcomeCase cases[] = {
        {"palette of the first scene",
         200,
         R"({"scenes":[{"palette":{"colors":[)" + red + R"(]},"params":{"dynamism":0.25}},
                       {"palette":{"colors":[{"weight":9,"color":"#00FF00","description":"g"}]},
                        "params":{"dynamism":0.75}}]})",
         redOnly,
         0.25,
         {}},
        {"only a whole dynamism",
         200,
         R"({"scenes":[{"palette":{"colors":[)" + red + R"(]},"params":{"dynamism":1}}]})",
         redOnly,
         1.0,
         {}},
        {"first usable scene",
         200,
         R"({"scenes":[{"palette":{"colors":[{"weight":2.5,"color":"#000000","description":"x"}]},
                        "params":{"dynamism":0.1}},
                       {"palette":{"colors":[)" +
             red + R"(]},"params":{"dynamism":0.2}}]})",
         redOnly,
         0.2,
         {}},
        {"no scene at all", 200, R"({"scenes":[]})", {}, {}, ai, 0, "Empty response from AI API."},
        {"no usable scene",
         200,
         R"({"scenes":[{"palette":{"colors":[]},"params":{"dynamism":0.5}},{"palette":{}}]})",
         {},
         {},
         ai,
         3,
         "Could not parse JSON response from AI API (missing key scenes)."},
        {"no scenes key",
         200,
         R"({"palettes":[]})",
         {},
         {},
         ai,
         3,
         "Could not parse JSON response from AI API (missing key scenes)."},
        {"scenes not objects",
         200,
         R"({"scenes":[1]})",
         {},
         {},
         ai,
         3,
         "Could not parse JSON response from AI API (missing key scenes)."},
        {"not JSON", 200, "<html>", {}, {}, decoding, 1, {}},
        {"not an object", 200, "[]", {}, {}, decoding, 1, {}},
        {"empty body", 200, "", {}, {}, decoding, 1, {}},
        {"unauthorized", 401, "", {}, {}, ai, 401, "Could not authorize with the AI API (401)."},
        {"forbidden", 403, "{}", {}, {}, ai, 403, "Could not authorize with the AI API (403)."},
        {"validation message",
         422,
         R"({"detail":[{"loc":["body"]},{"msg":"prompt too long"},{"msg":"second"}]})",
         {},
         {},
         ai,
         4,
         "Error while parsing JSON from AI API: prompt too long."},
        {"validation without detail",
         422,
         R"({"error":"x"})",
         {},
         {},
         ai,
         3,
         "Could not parse JSON response from AI API (missing key error.detail)."},
        {"validation detail of texts",
         422,
         R"({"detail":["x"]})",
         {},
         {},
         ai,
         3,
         "Could not parse JSON response from AI API (missing key error.detail)."},
        {"validation with empty detail",
         422,
         R"({"detail":[]})",
         {},
         {},
         ai,
         4,
         R"(Error while parsing JSON from AI API: {"detail":[]}.)"},
        {"validation not JSON", 422, notUtf8, {}, {}, decoding, 1, {}},
        {"server error", 500, "oops", {}, {}, ai, 500, "AI API returned HTTP error code 500."},
        {"not found", 404, "", {}, {}, ai, 404, "AI API returned HTTP error code 404."},
    };
    for (const OutcomeCase& entry : cases) {
        // Adds the row's name to any failure below, since the expectations themselves don't show
        // which row they belong to.
        SCOPED_TRACE(entry.name);
        const AISceneReply::Outcome outcome = AISceneReply::handle(entry.status, entry.body);
        EXPECT_EQ(outcome.colors, entry.colors);
        // Exact comparison works because the decimal text in the reply and the literal in the
        // table round to the same double.
        EXPECT_EQ(outcome.dynamism, entry.dynamism);
        // Stops here if an error is missing or unexpected, because the comparisons below would
        // then have nothing to match.
        ASSERT_EQ(outcome.error.has_value(), !entry.domain.isEmpty());
        if (outcome.error) {
            EXPECT_EQ(domainOf(*outcome.error), entry.domain);
            EXPECT_EQ(codeOf(*outcome.error), entry.code);
            if (entry.description) {
                EXPECT_EQ(descriptionOf(*outcome.error), QString::fromUtf8(entry.description));
            }
        }
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
