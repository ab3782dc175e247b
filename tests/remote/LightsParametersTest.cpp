/*
 * Checks LightsParameters::checked(), which takes a parsed lights request and returns an object
 * with the usable members, or nothing when the request as a whole is refused. Two tests run tables
 * of JSON texts through it and compare parsed results; the third reads the log for the members
 * that were dropped. An empty object and a refusal are different outcomes: the first is still an
 * accepted request, just with nothing left in it.
 */
#include "remote/LightsParameters.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// One table row. Both texts are parsed before use, so spacing and member order in them do not
// matter.
struct Case {
    const char* lights;
    // The checked object; null when the request is invalid.
    const char* checked;
};

TEST(LightsParametersTest, KelvinBecomesMiredOfTheNearestMultipleOfFifty)
{
    // Kelvin goes to a multiple of 50, then 1,000,000 is divided by it: 4999.5 becomes 5000 and
    // gives 200; 6500 gives 153.8, so 154. At the warm edge 2875 counts as 2900 and stays, while
    // 2874 goes to 2850 and is dropped. That edge is not plain rounding: 1,000,000 / 2900 is
    // 344.8, yet 344 is expected. Strings pass as whole numbers, with a plus sign but without
    // spaces or decimals.
    const Case cases[] = {
        {R"({"temperature":2900})", R"({"temperature":344})"},
        {R"({"temperature":3000})", R"({"temperature":333})"},
        {R"({"temperature":4000})", R"({"temperature":250})"},
        {R"({"temperature":5000})", R"({"temperature":200})"},
        {R"({"temperature":6500})", R"({"temperature":154})"},
        {R"({"temperature":7000})", R"({"temperature":143})"},
        {R"({"temperature":7025})", R"({"temperature":143})"},
        {R"({"temperature":2875})", R"({"temperature":344})"},
        {R"({"temperature":7075})", R"({})"},
        {R"({"temperature":2874})", R"({})"},
        {R"({"temperature":4999.5})", R"({"temperature":200})"},
        {R"({"temperature":"5000"})", R"({"temperature":200})"},
        {R"({"temperature":"+5000"})", R"({"temperature":200})"},
        {R"({"temperature":"5000.0"})", R"({})"},
        {R"({"temperature":" 5000"})", R"({})"},
        // No mired value: about 0 K, and kelvin beyond the 64-bit range.
        {R"({"temperature":24})", R"({})"},
        {R"({"temperature":-24})", R"({})"},
        {R"({"temperature":0})", R"({})"},
        {R"({"temperature":1e300})", R"({})"},
        {R"({"temperature":9223372036854775807})", R"({})"},
        {R"({"temperature":-9223372036854775808})", R"({})"},
        {R"({"temperature":18446744073709551615})", R"({})"},
        {R"({"temperature":"99999999999999999999"})", R"({})"},
        // Neither number nor string: the whole request is refused.
        {R"({"temperature":true,"on":true})", "null"},
        {R"({"temperature":null})", "null"},
        {R"({"temperature":[5000]})", "null"},
        {R"({"temperature":{}})", "null"},
    };
    for (const Case& entry : cases) {
        const std::optional<Json> checked = LightsParameters::checked(Json::parse(entry.lights));
        // A refusal becomes JSON null here, which equals the parsed text "null" and differs from
        // {}.
        EXPECT_EQ(checked.value_or(nullptr), Json::parse(entry.checked)) << entry.lights;
    }
}

TEST(LightsParametersTest, MembersAreKeptOnlyWithTheirTypeAndRange)
{
    // Brightness treats its ends differently: -5 is raised to 0.0, but 100.01 is dropped, not
    // lowered to 100. Numeric strings work for brightness and not for hue, whose range starts at 1
    // while saturation starts at 0.
    const Case cases[] = {
        {R"({"on":true,"brightness":150})", R"({"on":true})"},
        {R"({"on":1})", R"({})"},
        // Below the scale is its bottom; the light's own edit lifts it to the light's minimum.
        {R"({"brightness":1})", R"({"brightness":1.0})"},
        {R"({"brightness":-5})", R"({"brightness":0.0})"},
        {R"({"brightness":42})", R"({"brightness":42.0})"},
        {R"({"brightness":"42.5"})", R"({"brightness":42.5})"},
        {R"({"brightness":100})", R"({"brightness":100.0})"},
        {R"({"brightness":100.01})", R"({})"},
        // Unusable brightness is dropped like any invalid member, never taken for the minimum.
        {R"({"brightness":"abc"})", R"({})"},
        {R"({"brightness":" 42"})", R"({})"},
        {R"({"brightness":null})", R"({})"},
        {R"({"brightness":true})", R"({})"},
        {R"({"brightness":[50]})", R"({})"},
        {R"({"brightness":"nan"})", R"({})"},
        {R"({"hue":0})", R"({})"},
        {R"({"hue":1})", R"({"hue":1})"},
        {R"({"hue":360})", R"({"hue":360})"},
        {R"({"hue":360.5})", R"({})"},
        {R"({"hue":"120"})", R"({})"},
        {R"({"saturation":100.5})", R"({})"},
        {R"({"saturation":0})", R"({"saturation":0})"},
        {R"({"sceneId":"aurora"})", R"({"sceneId":"aurora"})"},
        {R"({"sceneId":7})", R"({})"},
        {R"({"scene":null,"colour":"red"})", R"({})"},
    };
    for (const Case& entry : cases) {
        const std::optional<Json> checked = LightsParameters::checked(Json::parse(entry.lights));
        EXPECT_EQ(checked.value_or(nullptr), Json::parse(entry.checked)) << entry.lights;
    }
}

TEST(LightsParametersTest, DroppedMembersAreLoggedWithTheirTextOrNil)
{
    // The capture has to exist before checked() runs, or the removals would go unseen.
    LogCapture log;
    LightsParameters::checked(Json::parse(R"({"on":true,"brightness":150,"sceneId":5,"name":"x"})"));
    Logger::flush();
    // A number is logged as nil and a string as its text, hence nil for 150 and 5 but x for the
    // name.
    EXPECT_EQ(log.count(QStringLiteral("Removing invalid lights parameter 'brightness' with value nil from JSON")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Removing invalid lights parameter 'sceneId' with value nil from JSON")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Removing invalid lights parameter 'name' with value x from JSON")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Removing invalid lights parameter 'on'")), 0);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
