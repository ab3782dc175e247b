/*
 * Checks a reader that takes typed members out of a JSON object and keeps the first failure as its
 * error text. Missing or null members are simply absent unless a required read asks for them.
 * After a failure further reads answer absent or zero, so a caller can read a whole record and
 * check ok() once at the end. Readers for nested sections share their error with the reader they
 * came from, and the Wording chosen at construction decides how a failure is phrased.
 */
#include "foundation/json/StrictMemberReader.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Wording = StrictMemberReader::Wording;

// Json::parse throws on broken text, so a slip in a test document fails the test before any reader
// is involved.
Json parsed(const char* text)
{
    return Json::parse(text);
}

TEST(StrictMemberReader, MissingAndNullMembersAreAbsentWithoutError)
{
    const Json object = parsed(R"({"z":null})");
    StrictMemberReader reader(object, Wording::Located);
    EXPECT_FALSE(reader.integer("z").has_value());
    EXPECT_FALSE(reader.integer<int>("missing").has_value());
    EXPECT_FALSE(reader.number("z").has_value());
    EXPECT_FALSE(reader.string("missing").has_value());
    // Arrays and objects come back as pointers, so absence is nullptr here and not an empty
    // optional.
    EXPECT_EQ(reader.array("z"), nullptr);
    EXPECT_EQ(reader.object("missing"), nullptr);
    EXPECT_FALSE(reader.integerSwitch("z").has_value());
    EXPECT_EQ(reader.member("z"), nullptr);
    EXPECT_TRUE(reader.ok());
}

TEST(StrictMemberReader, ReadsWholeNumbersSwitchesAndTexts)
{
    // The document covers the edges of each read: 4.0 is a float but whole, so it passes as an
    // integer; 9000000000 needs more than 32 bits, which the default integer type must hold; and 2
    // counts as on for a switch.
    const Json object = parsed(R"({"i":-3,"f":4.0,"big":9000000000,"n":1.5,"s":"x","on":2,"off":0,"a":[1],"o":{}})");
    StrictMemberReader reader(object, Wording::Keyed);
    EXPECT_EQ(reader.integer("i"), -3);
    EXPECT_EQ(reader.integer<int>("f"), 4);
    EXPECT_EQ(reader.integer("big"), 9000000000LL);
    EXPECT_EQ(reader.number("n"), 1.5);
    EXPECT_EQ(reader.number("i"), -3.0);
    EXPECT_EQ(reader.string("s"), QStringLiteral("x"));
    EXPECT_EQ(reader.integerSwitch("on"), true);
    EXPECT_EQ(reader.integerSwitch("off"), false);
    ASSERT_NE(reader.array("a"), nullptr);
    EXPECT_EQ(reader.array("a")->size(), 1U);
    EXPECT_NE(reader.object("o"), nullptr);
    EXPECT_EQ(reader.requiredNumber("n"), 1.5);
    EXPECT_EQ(reader.requiredInteger<int>("i"), -3);
    // The error sticks once set, so this one check covers all the reads above.
    EXPECT_TRUE(reader.ok()) << reader.error().toStdString();
}

// Each case reads one member of {"x":...} with the given read; the first failure is the reader's error.
struct FailureCase {
    const char* name;
    const char* json;
    // The value read is dropped, since only the error left in the reader is compared.
    std::function<void(StrictMemberReader&)> read;
    const char* located; // the error of a reader for the object at "outer"
    // This wording names the key and the kind of value found, but not the path, so "outer" does
    // not appear in it.
    const char* keyed;
};

TEST(StrictMemberReader, WrongTypesAndMissingRequiredMembersFailInTheRecordsWording)
{
    // A fraction or a value beyond the signed 64-bit range counts as a wrong type and is reported
    // as a number. 3000000000 fits 64 bits but not int, whose largest value is 2147483647, so it
    // is an integer out of range and the error quotes it. The last case needs no read:
    // constructing the reader on an array already fails, and the error names the object itself.
    const FailureCase cases[] = {
        {"text for an integer", R"({"x":"7"})", [](StrictMemberReader& r) { r.integer("x"); },
         "outer.x: expected an integer", R"(Expected to decode an integer for key "x" but found string instead.)"},
        {"fraction for an integer", R"({"x":4.5})", [](StrictMemberReader& r) { r.integer("x"); },
         "outer.x: expected an integer", R"(Expected to decode an integer for key "x" but found number instead.)"},
        {"beyond 64 bits", R"({"x":18446744073709551615})", [](StrictMemberReader& r) { r.integer("x"); },
         "outer.x: expected an integer", R"(Expected to decode an integer for key "x" but found number instead.)"},
        {"Boolean for a switch", R"({"x":true})", [](StrictMemberReader& r) { r.integerSwitch("x"); },
         "outer.x: expected an integer", R"(Expected to decode an integer for key "x" but found boolean instead.)"},
        {"beyond int", R"({"x":3000000000})", [](StrictMemberReader& r) { r.integer<int>("x"); },
         "outer.x: 3000000000 is out of range",
         R"(Expected to decode a value in range for key "x" but found 3000000000 instead.)"},
        {"text for a number", R"({"x":"1"})", [](StrictMemberReader& r) { r.number("x"); },
         "outer.x: expected a number", R"(Expected to decode a number for key "x" but found string instead.)"},
        {"number for a text", R"({"x":1})", [](StrictMemberReader& r) { r.string("x"); }, "outer.x: expected a text",
         R"(Expected to decode a string for key "x" but found number instead.)"},
        {"object for an array", R"({"x":{}})", [](StrictMemberReader& r) { r.array("x"); },
         "outer.x: expected an array", R"(Expected to decode an array for key "x" but found object instead.)"},
        {"array for an object", R"({"x":[]})", [](StrictMemberReader& r) { r.object("x"); },
         "outer.x: expected an object", R"(Expected to decode an object for key "x" but found array instead.)"},
        {"missing required integer", R"({})", [](StrictMemberReader& r) { r.requiredInteger<int>("x"); },
         "outer.x: missing", R"(No value associated with key "x".)"},
        {"null required text", R"({"x":null})", [](StrictMemberReader& r) { r.requiredString("x"); },
         "outer.x: missing", R"(No value associated with key "x".)"},
        {"mistyped required array", R"({"x":5})", [](StrictMemberReader& r) { r.requiredArray("x"); },
         "outer.x: expected an array", R"(Expected to decode an array for key "x" but found number instead.)"},
        {"not an object", R"([1])", [](StrictMemberReader&) {}, "outer: expected an object",
         "Expected to decode an object but found array instead."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json object = parsed(c.json);
        for (const Wording wording : {Wording::Located, Wording::Keyed}) {
            // Each wording gets a fresh reader, because an error once recorded stays.
            StrictMemberReader reader(object, wording, QStringLiteral("outer"));
            c.read(reader);
            EXPECT_FALSE(reader.ok());
            EXPECT_EQ(reader.error(), QString::fromUtf8(wording == Wording::Located ? c.located : c.keyed));
        }
    }
}

TEST(StrictMemberReader, KeepsTheFirstErrorAndAnswersAbsentAfterIt)
{
    const Json object = parsed(R"({"a":"x","b":"y","n":5})");
    StrictMemberReader reader(object, Wording::Located);
    EXPECT_FALSE(reader.number("a").has_value());
    // The member holds a good integer, 5, yet reads as absent because "a" has already failed.
    EXPECT_FALSE(reader.integer("n").has_value());
    // Required reads return a plain value, so after a failure they give 0.0. Such a result means
    // nothing until ok() has been checked.
    EXPECT_EQ(reader.requiredNumber("b"), 0.0);
    // A failure reported by the caller does not replace the first one either.
    reader.fail(QStringLiteral("later"));
    EXPECT_EQ(reader.error(), QStringLiteral("a: expected a number"));
}

TEST(StrictMemberReader, SectionsReportToTheTopLevelAndAreSkippedWhenNotObjects)
{
    const Json object = parsed(R"({"battery":{"bypass":1,"energySaving":{"enable":true}},"number":5})");
    StrictMemberReader reader(object, Wording::Located);
    // A section that is missing or of another type is skipped without error, whereas object()
    // fails on a mistyped member.
    EXPECT_FALSE(reader.section("number").has_value());
    EXPECT_FALSE(reader.section("missing").has_value());
    EXPECT_TRUE(reader.ok());

    std::optional<StrictMemberReader> battery = reader.section("battery");
    ASSERT_TRUE(battery.has_value());
    EXPECT_EQ(battery->integerSwitch("bypass"), true);
    std::optional<StrictMemberReader> energySaving = battery->section("energySaving");
    ASSERT_TRUE(energySaving.has_value());
    // Each section adds its own name to the path, so the place is given from the top level down.
    EXPECT_EQ(energySaving->pathOf("enable"), QStringLiteral("battery.energySaving.enable"));
    // A Boolean is no integer switch, so this read fails two levels below the top.
    EXPECT_FALSE(energySaving->integerSwitch("enable").has_value());

    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.error(), QStringLiteral("battery.energySaving.enable: expected an integer"));
    // The section in between sees the same error, though the failing read was made through its
    // child.
    EXPECT_EQ(battery->error(), reader.error());
}

TEST(StrictMemberReader, CallerFailuresUseTheSamePlaceNames)
{
    const Json object = parsed(R"({"level":1e300})");
    StrictMemberReader top(object, Wording::Located);
    // For callers that find a value unusable themselves: they supply its text, and the reader adds
    // the place and the wording.
    top.failOutOfRange("level", QStringLiteral("1e+300"));
    EXPECT_EQ(top.error(), QStringLiteral("level: 1e+300 is out of range"));

    StrictMemberReader nested(object, Wording::Located, QStringLiteral("wifi-info"));
    EXPECT_EQ(nested.pathOf("rssi"), QStringLiteral("wifi-info.rssi"));
    // The missing member gives 0 as well as an error, so the number alone cannot tell it from a
    // real zero.
    EXPECT_EQ(nested.requiredInteger<int>("rssi"), 0);
    EXPECT_EQ(nested.error(), QStringLiteral("wifi-info.rssi: missing"));

    // Without a path there is no name to give, so the error calls the place "top level".
    StrictMemberReader topLevel(Json::array(), Wording::Located);
    EXPECT_EQ(topLevel.error(), QStringLiteral("top level: expected an object"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
