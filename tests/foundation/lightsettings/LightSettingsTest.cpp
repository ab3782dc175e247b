/*
 * Runs light settings through their whole life: decoded from a JSON body, compared field by field,
 * encoded again for a light with given capabilities, then copied, edited and watched for change
 * signals. Most tests walk a table of cases, where DecodingOptions steer how a body is read and
 * EncodingOptions decide which sections are written back. Decoding either yields a record or an
 * error text that names the place in the body, and both outcomes are pinned down. LogCapture and
 * TestDefaultsStore stand in for the log and the stored defaults, so a capture has to exist before
 * the call whose messages it counts. The last test covers the battery levels offered from the
 * defaults.
 */
#include "foundation/lightsettings/LightSettings.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestDefaultsStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Pushed settings are decoded without the light's context: no brightness limits, temperature not ignored.
constexpr DecodingOptions noContext{false, 0.0, 0.0};
// With the first flag set, a powerOnTemperature in the body no longer decides the colour mode, so
// hue and saturation get their chance. Its type is still checked: the text "warm" is refused even
// with these options.
constexpr DecodingOptions ignoringTemperature{true, 0.0, 0.0};

// Uses EXPECT_TRUE because gtest's fatal assertions can't be used in a function that returns a
// value. A failed decode is therefore recorded but execution goes on to take(), which is why the
// table tests check the pointer with ASSERT_NE before they use it.
std::unique_ptr<LightSettings> decodeOrFail(const char* body, const DecodingOptions& options = noContext)
{
    Decoded<LightSettings> decoded = LightSettings::decode(QByteArray(body), options);
    EXPECT_TRUE(decoded) << body << ": " << decoded.error().toStdString();
    return decoded.take();
}

// The compact text a light should receive, from a readable literal.
QByteArray canonical(const char* json)
{
    // Parsing and dumping again removes the line breaks and indentation of the raw literals. A
    // number keeps its kind on the way, so 40.0 would come out as "40.0"; expected bodies must
    // therefore spell whole values as 40, the form the encoder gives them.
    return QByteArray::fromStdString(Json::parse(json).dump());
}

// Every stored field of the record, with the values a record has when nothing was read.
struct Fields {
    // The two limits don't come from the body but from the DecodingOptions, hence zero with
    // noContext. Cases override single fields with designated initialisers, which C++ requires in
    // declaration order, so a field moved here has to be moved in those cases too.
    double minimumBrightness = 0;
    double maximumBrightness = 0;
    int powerOnBehavior = 1;
    // In mired. This is the fallback when the body gives neither a usable temperature nor a
    // complete hue and saturation pair; hue-based settings hold 0 here instead.
    int powerOnTemperature = 200;
    double powerOnHue = 0;
    double powerOnSaturation = 0;
    double powerOnBrightness = 100;
    int switchOnDurationMs = 100;
    int switchOffDurationMs = 300;
    int colorChangeDurationMs = 100;
    bool bypassBattery = false;
    bool energySavingEnabled = false;
    double energySavingMinimumBatteryLevel = 0;
    bool energySavingDisableWifi = false;
    bool energySavingBrightnessAdjustmentEnabled = false;
    double energySavingBrightness = 0;
    // Tells which colour the light is given at power-on. It becomes false when hue and saturation
    // are both read and the temperature was absent or ignored.
    bool powerOnTemperatureBased = true;
};

// Compares doubles exactly, which works because the cases use values such as 55.5 and 20.5 that
// binary floating point holds without rounding. The remote control and LED sections are not
// covered and need checks of their own. Mismatches don't stop the function, so one run shows all
// the fields that differ.
void expectFields(const LightSettings& s, const Fields& f)
{
    EXPECT_EQ(s.minimumBrightness(), f.minimumBrightness);
    EXPECT_EQ(s.maximumBrightness(), f.maximumBrightness);
    EXPECT_EQ(s.powerOnBehavior(), f.powerOnBehavior);
    EXPECT_EQ(s.powerOnTemperature(), f.powerOnTemperature);
    EXPECT_EQ(s.powerOnHue(), f.powerOnHue);
    EXPECT_EQ(s.powerOnSaturation(), f.powerOnSaturation);
    EXPECT_EQ(s.powerOnBrightness(), f.powerOnBrightness);
    EXPECT_EQ(s.switchOnDurationMs(), f.switchOnDurationMs);
    EXPECT_EQ(s.switchOffDurationMs(), f.switchOffDurationMs);
    EXPECT_EQ(s.colorChangeDurationMs(), f.colorChangeDurationMs);
    EXPECT_EQ(s.bypassBattery(), f.bypassBattery);
    EXPECT_EQ(s.energySavingEnabled(), f.energySavingEnabled);
    EXPECT_EQ(s.energySavingMinimumBatteryLevel(), f.energySavingMinimumBatteryLevel);
    EXPECT_EQ(s.energySavingDisableWifi(), f.energySavingDisableWifi);
    EXPECT_EQ(s.energySavingBrightnessAdjustmentEnabled(), f.energySavingBrightnessAdjustmentEnabled);
    EXPECT_EQ(s.energySavingBrightness(), f.energySavingBrightness);
    EXPECT_EQ(s.powerOnTemperatureBased(), f.powerOnTemperatureBased);
}

// One body read with the given options. Fields left out of the expected value keep their defaults,
// so an empty initialiser means that nothing in the body had an effect.
struct ReadCase {
    const char* name;
    const char* body;
    DecodingOptions options;
    Fields expected;
};

// Pins down what decoding forgives: missing or null members, battery sections of the wrong kind,
// and whole numbers written with a fraction part, such as 250.0 for a duration of 250 ms.
TEST(LightSettings, ReadsBodiesTolerantly)
{
    // The colour cases follow one order of choice. Temperature 250 with hue 120 and saturation 50
    // gives 250 and leaves hue at 0, and hue isn't even type-checked, so "red" passes. With the
    // temperature ignored, the same body gives hue 120, saturation 50 and temperature 0. If the
    // hue pair is incomplete, the result is 200 mired and temperature-based, even when the ignored
    // temperature was 250. In the battery section a wrong kind drops just that section: bypass
    // survives when energySaving is an array.
    const ReadCase cases[] = {
        {"empty object gives the defaults", "{}", noContext, {}},
        {"null counts as missing",
         R"({"powerOnBrightness":null,"powerOnBehavior":null,"battery":null})",
         noContext,
         {}},
        {"brightness limits come from the light",
         "{}",
         DecodingOptions{false, 5, 90},
         {.minimumBrightness = 5, .maximumBrightness = 90}},
        {"plain fields",
         R"({"powerOnBehavior":2,"powerOnBrightness":55.5,"switchOnDurationMs":250.0,
                             "switchOffDurationMs":0,"colorChangeDurationMs":1000})",
         noContext,
         {.powerOnBehavior = 2,
          .powerOnBrightness = 55.5,
          .switchOnDurationMs = 250,
          .switchOffDurationMs = 0,
          .colorChangeDurationMs = 1000}},
        {"temperature wins over hue",
         R"({"powerOnTemperature":250,"powerOnHue":120,"powerOnSaturation":50})",
         noContext,
         {.powerOnTemperature = 250}},
        {"ignored temperature gives hue",
         R"({"powerOnTemperature":250,"powerOnHue":120,"powerOnSaturation":50})",
         ignoringTemperature,
         {.powerOnTemperature = 0, .powerOnHue = 120, .powerOnSaturation = 50, .powerOnTemperatureBased = false}},
        {"hue without saturation falls back to 200 mired", R"({"powerOnHue":120})", noContext, {}},
        {"ignored temperature without hue falls back to 200 mired",
         R"({"powerOnTemperature":250})",
         ignoringTemperature,
         {}},
        {"hue is not read once the temperature is taken",
         R"({"powerOnTemperature":300,"powerOnHue":"red"})",
         noContext,
         {.powerOnTemperature = 300}},
        {"any non-zero switch is on", R"({"battery":{"bypass":2}})", noContext, {.bypassBattery = true}},
        {"a battery that is not an object is skipped",
         R"({"battery":7,"powerOnBehavior":2})",
         noContext,
         {.powerOnBehavior = 2}},
        {"bypass is kept when energy saving is missing",
         R"({"battery":{"bypass":1}})",
         noContext,
         {.bypassBattery = true}},
        {"energy saving that is not an object is skipped",
         R"({"battery":{"bypass":1,"energySaving":[1]}})",
         noContext,
         {.bypassBattery = true}},
        {"full battery section",
         R"({"battery":{"bypass":0,"energySaving":{"enable":1,"minimumBatteryLevel":20.5,
            "disableWifi":1,"adjustBrightness":{"enable":1,"brightness":30}}}})",
         noContext,
         {.energySavingEnabled = true,
          .energySavingMinimumBatteryLevel = 20.5,
          .energySavingDisableWifi = true,
          .energySavingBrightnessAdjustmentEnabled = true,
          .energySavingBrightness = 30}},
        {"brightness adjustment that is not an object is skipped",
         R"({"battery":{"energySaving":{"enable":1,"adjustBrightness":"on"}}})",
         noContext,
         {.energySavingEnabled = true}},
    };
    for (const ReadCase& c : cases) {
        // The comparisons sit in a shared helper, so without the trace a failure there would not
        // tell which case caused it.
        SCOPED_TRACE(c.name);
        const std::unique_ptr<LightSettings> settings = decodeOrFail(c.body, c.options);
        ASSERT_NE(settings, nullptr);
        expectFields(*settings, c.expected);
    }
}

// Covers the two sections that may be absent altogether, first as null and then filled.
TEST(LightSettings, ReadsOptionalSections)
{
    const auto bare = decodeOrFail(R"({"remoteControl":null,"ledIndicator":null})");
    EXPECT_EQ(bare->remoteControl(), nullptr);
    EXPECT_FALSE(bare->ledIndicator().has_value());
    // Without a table the property is an invalid QVariant, not an empty map, so a reader of the
    // property can tell "no LED section" from "a section without entries".
    EXPECT_FALSE(bare->property("ledIndicator").isValid());

    // The entry "x" shows that reading keeps LED names it has no special knowledge of, and that an
    // entry needs a brightness but no colour.
    const auto full = decodeOrFail(R"({"remoteControl":{"favourites":[{"brightness":40,"temperature":250}],
        "autoMode":{"targetLuxValue":300}},"ledIndicator":{"wifi":{"brightness":10,"color":"#FF0000"},"x":{"brightness":5}}})");
    // Fatal checks come before the pointer, the first favourite and the optional table are used,
    // since a missing section would otherwise crash the test program instead of failing one test.
    ASSERT_NE(full->remoteControl(), nullptr);
    ASSERT_EQ(full->remoteControl()->favourites().size(), 1);
    EXPECT_EQ(full->remoteControl()->favourites()[0]->temperature(), 250);
    EXPECT_EQ(full->remoteControl()->autoMode()->targetLuxValue(), 300);
    ASSERT_TRUE(full->ledIndicator().has_value());
    ASSERT_EQ(full->ledIndicator()->size(), 2U);
    EXPECT_EQ(full->ledIndicator()->at(QStringLiteral("wifi"))->color(), QStringLiteral("#FF0000"));
    EXPECT_FALSE(full->ledIndicator()->at(QStringLiteral("x"))->color().has_value());
    // The property offers the table as a map from LED name to a pointer to the setting object, so
    // the value has to be extracted with exactly that pointer type; any other type would give
    // null.
    const QVariantMap map = full->property("ledIndicator").toMap();
    EXPECT_EQ(map.value(QStringLiteral("x")).value<LEDIndicatorSetting*>()->brightness(), 5);
}

// The counterpart to tolerant reading: a member that is present with the wrong type fails the
// whole body instead of falling back to its default.
TEST(LightSettings, RejectsMistypedBodies)
{
    // Several cases mark the border to what is accepted elsewhere. For powerOnBehavior, 1.5 is
    // refused although a whole number in floating-point form is fine, and 3000000000 exceeds the
    // int maximum of 2147483647. Battery switches take integers, so true fails where 1 or 2 would
    // pass. A battery of the wrong kind is skipped, yet a wrong remoteControl or ledIndicator is
    // an error. A remote section also needs its favourites, and an LED entry its brightness.
    const struct {
        const char* body;
        DecodingOptions options;
    } cases[] = {
        {"not json", noContext},
        {"[]", noContext},
        {R"({"powerOnBrightness":"bright"})", noContext},
        {R"({"powerOnBehavior":1.5})", noContext},
        {R"({"powerOnBrightness":false})", noContext},
        {R"({"switchOnDurationMs":true})", noContext},
        {R"({"powerOnBehavior":3000000000})", noContext},
        {R"({"powerOnTemperature":"warm"})", ignoringTemperature},
        {R"({"powerOnHue":"red","powerOnSaturation":50})", noContext},
        {R"({"battery":{"bypass":true}})", noContext},
        {R"({"battery":{"energySaving":{"disableWifi":false}}})", noContext},
        {R"({"battery":{"energySaving":{"adjustBrightness":{"brightness":"dim"}}}})", noContext},
        {R"({"remoteControl":{"autoMode":{"targetLuxValue":300}}})", noContext},
        {R"({"remoteControl":5})", noContext},
        {R"({"ledIndicator":[]})", noContext},
        {R"({"ledIndicator":{"wifi":{"color":"#FFFFFF"}}})", noContext},
        {R"({"ledIndicator":{"wifi":{"brightness":10,"color":5}}})", noContext},
        {R"({"ledIndicator":{"wifi":null}})", noContext},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const Decoded<LightSettings> decoded = LightSettings::decode(QByteArray(c.body), c.options);
        EXPECT_FALSE(decoded);
        EXPECT_FALSE(decoded.error().isEmpty());
    }
}

TEST(LightSettings, FailuresNameTheirPlaceInTheBody)
{
    // The request layer logs these texts; they name the member, nested sections and entries included.
    const struct {
        // Paths join members with dots and give array positions from zero, so the second favourite
        // without a temperature becomes favourites[1].temperature. For malformed JSON the parser's
        // own text is passed on: "not json" fails in column 2, where the "o" breaks the expected
        // "null", and the lone surrogate fails in column 13, at the closing quote where a second
        // escape was needed.
        const char* body;
        const char* error;
    } cases[] = {
        {"not json", "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while parsing "
                     "value - invalid literal; last read: 'no'"},
        {R"({"a":"\ud800"})", "[json.exception.parse_error.101] parse error at line 1, column 13: syntax error while "
                              "parsing value - invalid string: surrogate U+D800..U+DBFF must be followed by "
                              "U+DC00..U+DFFF; last read: '\"\\ud800\"'"},
        {"[]", "top level: expected an object"},
        {R"({"powerOnBrightness":"bright"})", "powerOnBrightness: expected a number"},
        {R"({"powerOnBehavior":3000000000})", "powerOnBehavior: 3000000000 is out of range"},
        {R"({"battery":{"bypass":true}})", "battery.bypass: expected an integer"},
        {R"({"battery":{"energySaving":{"adjustBrightness":{"brightness":"dim"}}}})",
         "battery.energySaving.adjustBrightness.brightness: expected a number"},
        {R"({"remoteControl":{"autoMode":{}}})", "remoteControl.favourites: missing"},
        {R"({"remoteControl":{"favourites":[{"brightness":1,"temperature":2},{"brightness":1}]}})",
         "remoteControl.favourites[1].temperature: missing"},
        {R"({"ledIndicator":{"wifi":{"color":"#FFFFFF"}}})", "ledIndicator.wifi.brightness: missing"},
        {R"({"ledIndicator":{"wifi":{"brightness":10,"color":5}}})", "ledIndicator.wifi.color: expected a text"},
    };
    for (const auto& c : cases) {
        const Decoded<LightSettings> decoded = LightSettings::decode(QByteArray(c.body), noContext);
        // The full text is compared, so a JSON library that words its parse errors differently
        // will break the first two cases without any change in decoding.
        EXPECT_EQ(decoded.error(), QString::fromUtf8(c.error)) << c.body;
    }

    // An autoMode of the wrong kind is the exception inside the remote section: the body is still
    // read, and the reason ends up in the log. The capture is created first so that it receives
    // that message, which has to appear exactly once.
    LogCapture capture;
    EXPECT_TRUE(LightSettings::decode(R"({"remoteControl":{"favourites":[],"autoMode":5}})", noContext));
    EXPECT_EQ(capture.count(QStringLiteral("could not decode mode from respose, will try to decode array: "
                                           "remoteControl.autoMode: expected an object")),
              1);
}

// The settings a body gives when it is parsed into a document of its own, or the reason it cannot be read.
Decoded<LightSettings> lightSettingsFromOwnDocument(const QByteArray& body)
{
    // Repeats the two steps of decoding with a fresh document. A parse error is wrapped in a
    // DecodeError so that the caller can compare it with the result of decode() in the same way as
    // any other failure.
    QString error;
    const std::optional<Json> json = JsonCoding::parse(body, &error);
    return json ? LightSettings::fromJson(*json, noContext) : Decoded<LightSettings>(DecodeError{error});
}

TEST(LightSettings, ReadsEachBodyAsAloneWhateverWasReadBefore)
{
    // A body is parsed into the document of the body read before it: none of that may show in what it reads as.
    const QByteArray deep =
        QByteArray(JsonCoding::maximumNestingDepth - 2, '[') + QByteArray(JsonCoding::maximumNestingDepth - 2, ']');
    // The mix is meant to leave very different documents behind: full and sparse bodies, integers
    // next to floating-point numbers, duplicate keys, integers outside the int range, a truncated
    // body and a broken UTF-8 sequence, which needs an ordinary literal because a raw one would
    // not turn \xc3 into a byte. Around the nested arrays, the "unknown" body adds one level and
    // the energySaving body two, giving maximumNestingDepth - 1 and exactly maximumNestingDepth
    // levels.
    const QByteArray bodies[] = {
        R"({"powerOnBehavior":1,"powerOnBrightness":20,"powerOnTemperature":213,"switchOnDurationMs":100,
            "battery":{"bypass":0,"energySaving":{"enable":1,"minimumBatteryLevel":15,"disableWifi":0,
            "adjustBrightness":{"enable":1,"brightness":20}}},"remoteControl":{"favourites":[
            {"brightness":50,"temperature":250},{"brightness":80,"temperature":143}],"autoMode":{"targetLuxValue":500}},
            "ledIndicator":{"wifi":{"brightness":30},"favourite1":{"brightness":50,"color":"#FFFFFF"}}})",
        R"({"powerOnBehavior":1.0,"powerOnTemperature":213.0,"battery":{"bypass":1.0,"energySaving":{"enable":0.0}},
            "remoteControl":{"favourites":[{"brightness":50.0,"temperature":250.0}],"autoMode":[{"targetLuxValue":3e2}]}})",
        R"({"powerOnHue":120,"powerOnSaturation":50,"ledIndicator":{"x":{"brightness":5}}})",
        R"({"remoteControl":{"favourites":[{"brightness":1,"temperature":2}],"autoMode":{}},
            "remoteControl":{"favourites":[],"autoMode":5}})",
        R"({"ledIndicator":{"wifi":{"brightness":1},"wifi":{"brightness":2,"color":"#000000"}},"ledIndicator":{}})",
        R"({"battery":{"bypass":1},"battery":[]})",
        R"({"powerOnBehavior":3000000000})",
        R"({"powerOnBrightness":1e308,"switchOnDurationMs":-2147483648,"switchOffDurationMs":18446744073709551615})",
        "{\"ledIndicator\":{\"wifi\":{\"brightness\":1,\"color\":\"\xc3\"}}}",
        R"({"powerOnBehavior":2,"unknown":)" + deep + "}",
        R"({"battery":{"energySaving":)" + deep + "}}",
        R"({"powerOnBehavior":2,)",
        "[]",
    };
    // With all flags on, the encoded comparison below includes the battery, remote and LED
    // sections instead of silently leaving them out.
    const EncodingOptions allCapabilities{true, true, true, true, true};
    // All ordered pairs are tried, a body after itself included: 13 bodies make 169 pairs. Order
    // matters because a leftover shows only in the body read second.
    for (const QByteArray& before : bodies) {
        for (const QByteArray& body : bodies) {
            SCOPED_TRACE(body.toStdString() + " read after " + before.toStdString());
            (void)LightSettings::decode(before, noContext);
            const Decoded<LightSettings> read = LightSettings::decode(body, noContext);
            const Decoded<LightSettings> alone = lightSettingsFromOwnDocument(body);
            // Both ways must agree on success before either result is used; otherwise one of the
            // two could be dereferenced without holding a record.
            ASSERT_EQ(static_cast<bool>(read), static_cast<bool>(alone)) << read.error().toStdString();
            if (read) {
                // Equality alone is not enough, since isEqual() disregards the colour mode. The
                // encoded text reveals it, because it contains either the temperature or the hue
                // and saturation.
                EXPECT_TRUE(read->isEqual(*alone.get()));
                EXPECT_EQ(read->encodeRequest(allCapabilities), alone->encodeRequest(allCapabilities));
            } else {
                EXPECT_EQ(read.error(), alone.error());
            }
        }
    }
}

// Models a light without battery, remote or the optional LEDs; the base fields are written
// regardless.
constexpr EncodingOptions noCapabilities{};
constexpr EncodingOptions everything{true, true, true, true, true};

// A body is decoded, encoded for a light with the given capabilities and compared with the
// expected text, which may be laid out freely because canonical() compacts it.
struct WriteCase {
    const char* name;
    const char* body;
    DecodingOptions decoding;
    EncodingOptions options;
    const char* expected;
};

TEST(LightSettings, WritesWhatTheLightSupports)
{
    // Shared by two cases so that their results differ through the capabilities alone. It also
    // holds things that must change on the way out: 40.0 is written as 40, and
    // lastMeasuredLuxValue is accepted when read but not sent.
    const char* remoteAndLeds = R"({"remoteControl":{"favourites":[{"brightness":40.0,"temperature":250}],
        "autoMode":{"targetLuxValue":300,"lastMeasuredLuxValue":120}},
        "ledIndicator":{"wifi":{"brightness":10,"color":"#FF0000"},"favourite1":{"brightness":20},
                        "favourite2":{"brightness":30},"status":{"brightness":40}}})";
    // Temperature and hue exclude each other in the output, so hue-based settings carry no
    // powerOnTemperature. Battery switches are normalised: a bypass of 2 is stored as true and
    // written as 1. LED entries are filtered by capability, except "status", which is written
    // without a flag for it. When the filter removes all entries, the ledIndicator object itself
    // stays, as {}.
    const WriteCase cases[] = {
        {"defaults", "{}", noContext, noCapabilities,
         R"({"powerOnBehavior":1,"powerOnBrightness":100,"switchOnDurationMs":100,"switchOffDurationMs":300,
             "colorChangeDurationMs":100,"powerOnTemperature":200})"},
        {"hue-based writes hue and saturation only",
         R"({"powerOnTemperature":250,"powerOnHue":120.5,"powerOnSaturation":50})", ignoringTemperature, noCapabilities,
         R"({"powerOnBehavior":1,"powerOnBrightness":100,"switchOnDurationMs":100,"switchOffDurationMs":300,
             "colorChangeDurationMs":100,"powerOnHue":120.5,"powerOnSaturation":50})"},
        {"battery switches as integers", R"({"battery":{"bypass":2,"energySaving":{"minimumBatteryLevel":20}}})",
         noContext, EncodingOptions{.deviceHasBattery = true},
         R"({"powerOnBehavior":1,"powerOnBrightness":100,"switchOnDurationMs":100,"switchOffDurationMs":300,
             "colorChangeDurationMs":100,"powerOnTemperature":200,
             "battery":{"bypass":1,"energySaving":{"enable":0,"minimumBatteryLevel":20,"disableWifi":0,
                        "adjustBrightness":{"enable":0,"brightness":0}}}})"},
        {"no battery section without a battery", R"({"battery":{"bypass":1,"energySaving":{"enable":1}}})", noContext,
         noCapabilities,
         R"({"powerOnBehavior":1,"powerOnBrightness":100,"switchOnDurationMs":100,"switchOffDurationMs":300,
             "colorChangeDurationMs":100,"powerOnTemperature":200})"},
        {"remote and favourite 1 only", remoteAndLeds, noContext,
         EncodingOptions{.deviceSupportsRemote = true, .deviceSupportsFavourite1LEDSetting = true},
         R"({"powerOnBehavior":1,"powerOnBrightness":100,"switchOnDurationMs":100,"switchOffDurationMs":300,
             "colorChangeDurationMs":100,"powerOnTemperature":200,
             "remoteControl":{"favourites":[{"brightness":40,"temperature":250}],"autoMode":{"targetLuxValue":300}},
             "ledIndicator":{"favourite1":{"brightness":20},"status":{"brightness":40}}})"},
        {"every capability", remoteAndLeds, noContext, everything,
         R"({"powerOnBehavior":1,"powerOnBrightness":100,"switchOnDurationMs":100,"switchOffDurationMs":300,
             "colorChangeDurationMs":100,"powerOnTemperature":200,
             "battery":{"bypass":0,"energySaving":{"enable":0,"minimumBatteryLevel":0,"disableWifi":0,
                        "adjustBrightness":{"enable":0,"brightness":0}}},
             "remoteControl":{"favourites":[{"brightness":40,"temperature":250}],"autoMode":{"targetLuxValue":300}},
             "ledIndicator":{"wifi":{"brightness":10,"color":"#FF0000"},"favourite1":{"brightness":20},
                             "favourite2":{"brightness":30},"status":{"brightness":40}}})"},
        {"no remote without support, empty LED object stays",
         R"({"remoteControl":{"favourites":[]},"ledIndicator":{"wifi":{"brightness":10},"favourite1":{"brightness":20},
             "favourite2":{"brightness":30}}})",
         noContext, noCapabilities,
         R"({"powerOnBehavior":1,"powerOnBrightness":100,"switchOnDurationMs":100,"switchOffDurationMs":300,
             "colorChangeDurationMs":100,"powerOnTemperature":200,"ledIndicator":{}})"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<LightSettings> settings = decodeOrFail(c.body, c.decoding);
        ASSERT_NE(settings, nullptr);
        // encodeRequest() returns an optional, so a refusal to encode compares unequal and fails
        // here as well. The texts are compared byte for byte, member order included.
        EXPECT_EQ(settings->encodeRequest(c.options), canonical(c.expected));
    }
}

// JSON has no form for NaN or infinity, so encoding gives up as a whole rather than sending a body
// with a hole in it. What counts is whether the number would be written: the same NaN battery
// level stops the request for a light with a battery and goes unnoticed for one without.
TEST(LightSettings, RefusesToWriteNumbersWithoutJsonForm)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        // std::function lets lambdas of different types share one table. They capture the two
        // numbers by reference, which is fine because both outlive the table.
        std::function<void(LightSettings&)> edit;
        EncodingOptions options;
        bool written;
    } cases[] = {
        {"power-on brightness", [&](LightSettings& s) { s.setPowerOnBrightness(nan); }, noCapabilities, false},
        {"hue of hue-based settings",
         [&](LightSettings& s) {
             // Hue is written for hue-based settings only, so the mode has to be switched for the
             // infinite value to reach the encoder; the next case leaves the mode alone and is
             // written.
             s.setPowerOnTemperatureBased(false);
             s.setPowerOnHue(infinity);
         },
         noCapabilities, false},
        {"hue of temperature-based settings is not written", [&](LightSettings& s) { s.setPowerOnHue(nan); },
         noCapabilities, true},
        {"battery level with a battery", [&](LightSettings& s) { s.setEnergySavingMinimumBatteryLevel(nan); },
         EncodingOptions{.deviceHasBattery = true}, false},
        {"battery level without a battery", [&](LightSettings& s) { s.setEnergySavingMinimumBatteryLevel(nan); },
         noCapabilities, true},
        {"remote favourite", [&](LightSettings& s) { s.remoteControl()->favouriteList()[0]->setBrightness(-infinity); },
         EncodingOptions{.deviceSupportsRemote = true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Decoded anew for each case, so that a NaN from one edit can't leak into the next. The
        // body has a favourite because one of the edits changes it.
        const auto settings = decodeOrFail(R"({"remoteControl":{"favourites":[{"brightness":1,"temperature":2}]}})");
        c.edit(*settings);
        // Started after decoding and editing, so the count covers messages from encodeRequest()
        // alone.
        LogCapture capture;
        const std::optional<QByteArray> body = settings->encodeRequest(c.options);
        EXPECT_EQ(body.has_value(), c.written);
        EXPECT_EQ(capture.count(QStringLiteral("cannot encode the non-finite number")), c.written ? 0 : 1);
        if (!c.written) {
            // Fatal, because the first line is accessed right after it. It also proves that a
            // refusal logs nothing besides the one error.
            ASSERT_EQ(capture.lines().size(), 1U);
            EXPECT_EQ(capture.lines()[0].category, LogCategory::General);
            EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
        }
    }
}

// A copy edited in one field compares against its untouched source.
TEST(LightSettings, CopiesAreIndependentAndCompareByStoredValues)
{
    // The flag says whether the edited copy must still equal its source. Brightness limits and
    // colour mode are left out of the comparison, while hue counts even for temperature-based
    // settings that would not write it. Nested edits count too, down to a single favourite or LED
    // colour. NaN differs from all values, itself included, so such a record can't equal another
    // one.
    const struct {
        const char* name;
        std::function<void(LightSettings&)> edit;
        bool equal;
    } cases[] = {
        {"unchanged", [](LightSettings&) {}, true},
        {"power-on colour mode", [](LightSettings& s) { s.setPowerOnTemperatureBased(false); }, true},
        {"minimum brightness", [](LightSettings& s) { s.setMinimumBrightness(7); }, true},
        {"maximum brightness", [](LightSettings& s) { s.setMaximumBrightness(70); }, true},
        {"hue", [](LightSettings& s) { s.setPowerOnHue(1); }, false},
        {"fade", [](LightSettings& s) { s.setColorChangeDurationMs(101); }, false},
        {"bypass", [](LightSettings& s) { s.setBypassBattery(true); }, false},
        {"energy-saving brightness", [](LightSettings& s) { s.setEnergySavingBrightness(3); }, false},
        {"LED brightness", [](LightSettings& s) { s.ledIndicator()->at(QStringLiteral("wifi"))->setBrightness(11); },
         false},
        {"LED colour", [](LightSettings& s) { s.ledIndicator()->at(QStringLiteral("wifi"))->setColor(std::nullopt); },
         false},
        {"LED table dropped", [](LightSettings& s) { s.setLedIndicator(std::nullopt); }, false},
        {"LED table emptied", [](LightSettings& s) { s.setLedIndicator(LightSettings::LEDIndicatorTable{}); }, false},
        {"remote favourite brightness",
         [](LightSettings& s) { s.remoteControl()->favouriteList()[0]->setBrightness(80); }, false},
        {"remote favourite removed",
         [](LightSettings& s) { s.remoteControl()->setFavourites(RemoteControlSetting::Favourites{}); }, false},
        {"remote target", [](LightSettings& s) { s.remoteControl()->autoMode()->setTargetLuxValue(600); }, false},
        {"remote dropped", [](LightSettings& s) { s.setRemoteControl(nullptr); }, false},
        {"a NaN equals nothing", [](LightSettings& s) { s.setPowerOnBrightness(std::nan("")); }, false},
    };
    // The hue has no saturation beside it, so it is not taken: the record stays temperature-based
    // with hue 0, which is what the field check on the copy expects.
    const char* body = R"({"powerOnHue":5,"battery":{"bypass":0},"remoteControl":{"favourites":[{"brightness":40,
        "temperature":250}],"autoMode":{"targetLuxValue":300}},"ledIndicator":{"wifi":{"brightness":10,"color":"c"}}})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limits 1 and 99 differ from the zero defaults, so a copy that forgot to carry them
        // over would be noticed.
        const auto source = decodeOrFail(body, DecodingOptions{false, 1, 99});
        // Taken before the edit, with all capabilities, so that the battery, remote and LED
        // sections are part of the snapshot.
        const QByteArray sourceBody = *source->encodeRequest(everything);
        const std::unique_ptr<LightSettings> copy = source->copy();
        EXPECT_TRUE(copy->isEqual(*source));
        expectFields(*copy, {.minimumBrightness = 1, .maximumBrightness = 99});
        c.edit(*copy);
        EXPECT_EQ(copy->isEqual(*source), c.equal);
        // Asked in both directions, since a comparison that walks just one side's entries could
        // miss an LED or favourite removed from the other.
        EXPECT_EQ(source->isEqual(*copy), c.equal);
        // Favourites and LED entries are held through pointers. If the copy shared them, edits
        // such as the LED brightness 11 would appear in the source's text.
        EXPECT_EQ(*source->encodeRequest(everything), sourceBody) << "the source changed with its copy";
        // The limits are not part of the encoded body, so the snapshot can't show a change to
        // them.
        EXPECT_EQ(source->minimumBrightness(), 1);
        EXPECT_TRUE(source->powerOnTemperatureBased());
    }
}

// A notify signal must follow a change of value, not a call of the setter.
TEST(LightSettings, SettersAnnounceRealChangesOnly)
{
    LightSettings settings(0, 100, true);
    const struct {
        const char* property;
        QVariant value;
    } cases[] = {
        {"powerOnHue", 12.5},
        {"switchOffDurationMs", 700},
        {"energySavingDisableWifi", true},
        {"powerOnTemperatureBased", false},
    };
    // One object serves all cases, which works because they touch different properties and each
    // value differs from the one the object starts with.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        const QMetaProperty property =
            settings.metaObject()->property(settings.metaObject()->indexOfProperty(c.property));
        // The signal is looked up through the property's metadata, so the test also proves that
        // the property is tied to a notify signal that really fires.
        QSignalSpy spy(&settings, property.notifySignal());
        // The first call changes the value and the second repeats it, so exactly one signal is
        // due. For a name that isn't a declared property, setProperty() returns false and the test
        // stops.
        ASSERT_TRUE(settings.setProperty(c.property, c.value));
        ASSERT_TRUE(settings.setProperty(c.property, c.value));
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(settings.property(c.property), c.value);
    }

    QSignalSpy remoteSpy(&settings, &LightSettings::remoteControlChanged);
    QSignalSpy ledSpy(&settings, &LightSettings::ledIndicatorChanged);
    // A single call to each setter must announce itself once, although nothing here has given the
    // object a remote section or an LED table before.
    settings.setRemoteControl(nullptr);
    settings.setLedIndicator(LightSettings::LEDIndicatorTable{});
    EXPECT_EQ(remoteSpy.count(), 1);
    EXPECT_EQ(ledSpy.count(), 1);
}

TEST(LightSettingsDefaults, OfferedBatteryLevelsComeFromTheDefaults)
{
    TestDefaultsStore defaults;
    // Obtained before anything is registered and used to the end, so the later checks also prove
    // that it sees values added afterwards.
    const Preferences preferences = defaults.preferences();
    // With nothing registered there are no levels to offer, and the default level is 0.
    EXPECT_TRUE(LightSettings::energySavingMinimumBatteryLevels(preferences).isEmpty());
    EXPECT_EQ(LightSettings::defaultEnergySavingMinimumBatteryLevel(preferences), 0);

    // The list mixes kinds to show the filter. 10, 20.0 and the text "30" are whole numbers and
    // are kept as 10, 20 and 30; 35.5 is dropped rather than rounded, "many" is no number, and
    // true is not taken as 1. With 50 at the end, four of the seven entries remain, in their
    // original order.
    defaults.store().registerDefaults({
        {QStringLiteral("energySavingMinimumBatteryLevels"),
         QVariantList{10, 20.0, QStringLiteral("30"), 35.5, QStringLiteral("many"), true, 50}},
        {QStringLiteral("defaultEnergySavingMinimumBatteryLevel"), 20},
    });
    EXPECT_EQ(LightSettings::energySavingMinimumBatteryLevels(preferences), (QList<int>{10, 20, 30, 50}));
    EXPECT_EQ(LightSettings::defaultEnergySavingMinimumBatteryLevel(preferences), 20);

    // A stored value takes precedence over the registered one, so the default level moves from 20
    // to 40.
    defaults.store().setValue(QStringLiteral("defaultEnergySavingMinimumBatteryLevel"), 40);
    EXPECT_EQ(LightSettings::defaultEnergySavingMinimumBatteryLevel(preferences), 40);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
