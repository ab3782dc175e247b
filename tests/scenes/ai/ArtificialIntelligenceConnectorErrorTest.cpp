/*
 * Checks the code, the readable text and the one-line form of the error from each factory function
 * in the table, and that equality looks at more than the code.
 */
#include "scenes/ai/ArtificialIntelligenceConnectorError.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Error = ArtificialIntelligenceConnectorError;

TEST(ArtificialIntelligenceConnectorErrorTest, CodesAndDescriptions)
{
    // The HTTP and authorization errors use the status as their code; the others have fixed codes
    // from 0 to 4.
    struct {
        Error error;
        int code;
        const char* description;
    } const cases[] = {
        {Error::unknownResponse(QStringLiteral("<none>")), 2, "Unknown response <none> from AI API."},
        {Error::unparsableJSON(QStringLiteral("scenes")), 3,
         "Could not parse JSON response from AI API (missing key scenes)."},
        {Error::jsonError(QStringLiteral("prompt too long")), 4,
         "Error while parsing JSON from AI API: prompt too long."},
        {Error::httpError(500), 500, "AI API returned HTTP error code 500."},
        {Error::authorizationError(403), 403, "Could not authorize with the AI API (403)."},
        {Error::emptyResponse(), 0, "Empty response from AI API."},
        {Error::signingKeyNotFound(), 1, "Could not authenticate with the AI API."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.code(), c.code);
        EXPECT_EQ(c.error.localizedDescription(), QLatin1String(c.description));
        // The code goes in first and holds no percent sign, so the second arg() can only fill %2.
        EXPECT_EQ(c.error.description(), QStringLiteral("Error Domain=com.trandel.ld.ai-scenes Code=%1 \"%2\"")
                                             .arg(c.code)
                                             .arg(QLatin1String(c.description)));
    }
    EXPECT_EQ(Error::httpError(404), Error::httpError(404));
    // Both have code 404, so comparing codes alone would wrongly make them equal.
    EXPECT_NE(Error::httpError(404), Error::authorizationError(404));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
