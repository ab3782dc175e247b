/*
 * These tests cover a remote control's settings: an ordered list of favourites plus an automatic
 * mode, read from JSON, copied, compared and written back. Decoding takes the favourites first and
 * fails if they do not read, whereas an unreadable mode is logged and replaced by defaults. Later
 * tests work on the single records, checking the name derived from the lux target, the signals
 * behind each property and the brightness minimum read from preferences. Most tests are tables
 * whose rows build their own objects, but the signal test shares two records across its rows.
 */
#include "foundation/lightsettings/RemoteControlSetting.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestDefaultsStore.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Logged whenever the mode does not read as an object. The tests count this line to tell whether
// the array form was tried.
const QString autoModeMessage = QStringLiteral("could not decode mode from respose, will try to decode array: ");

// Records a failure without ending the test and hands ownership to the caller. An ASSERT cannot be
// used here because it needs a function returning void.
std::unique_ptr<RemoteControlSetting> decodeOrFail(const char* json)
{
    Decoded<RemoteControlSetting> decoded = RemoteControlSetting::fromJson(Json::parse(json), QString());
    EXPECT_TRUE(decoded) << json << ": " << decoded.error().toStdString();
    return decoded.take();
}

// The mode may be an object or an array whose first element counts. An object without a target
// gets 500 and a missing measurement reads as 0, but a mode that cannot be read at all gets 500
// for both values. The difference shows in the rows for {} (500, 0) and [] (500, 500).
TEST(RemoteControlSetting, ReadsTheAutomaticModeInEitherForm)
{
    const struct {
        const char* json;
        int target;
        int lastMeasured;
        // The message comes before the array attempt, so it is expected even where the array reads
        // well, as in the row giving 700 and 650. In the last row the first element is fine, yet
        // the bad second one spoils the whole array and the defaults apply.
        bool logged;
    } cases[] = {
        {R"({"favourites":[],"autoMode":{"targetLuxValue":300}})", 300, 0, false},
        {R"({"favourites":[],"autoMode":{}})", 500, 0, false},
        {R"({"favourites":[],"autoMode":{"targetLuxValue":null,"lastMeasuredLuxValue":80}})", 500, 80, false},
        {R"({"favourites":[],"autoMode":[{"targetLuxValue":700,"lastMeasuredLuxValue":650},
                                          {"targetLuxValue":100}]})",
         700, 650, true},
        {R"({"favourites":[]})", 500, 500, true},
        {R"({"favourites":[],"autoMode":null})", 500, 500, true},
        {R"({"favourites":[],"autoMode":[]})", 500, 500, true},
        {R"({"favourites":[],"autoMode":"auto"})", 500, 500, true},
        {R"({"favourites":[],"autoMode":{"targetLuxValue":"bright"}})", 500, 500, true},
        {R"({"favourites":[],"autoMode":[{"targetLuxValue":300},{"targetLuxValue":true}]})", 500, 500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Created before decoding and once per row, so each count covers a single decode.
        LogCapture capture;
        const auto setting = decodeOrFail(c.json);
        ASSERT_NE(setting, nullptr);
        EXPECT_EQ(setting->autoMode()->targetLuxValue(), c.target);
        EXPECT_EQ(setting->autoMode()->lastMeasuredLuxValue(), c.lastMeasured);
        EXPECT_EQ(capture.count(autoModeMessage), c.logged ? 1 : 0);
        if (c.logged) {
            // One line in total, so the failed array attempt adds no second message. The check is
            // fatal because the next lines index the first entry.
            ASSERT_EQ(capture.lines().size(), 1U);
            EXPECT_EQ(capture.lines()[0].category, LogCategory::Network);
            EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
        }
    }
}

// A temperature written as 370.0 is accepted as the integer 370, while the failure table below
// rejects 250.5. Brightness keeps its fraction.
TEST(RemoteControlSetting, ReadsFavouritesInOrder)
{
    const auto setting = decodeOrFail(R"({"favourites":[{"brightness":12.5,"temperature":153},
        {"brightness":100,"temperature":370.0}],"autoMode":{}})");
    ASSERT_EQ(setting->favourites().size(), 2);
    EXPECT_EQ(setting->favourites()[0]->brightness(), 12.5);
    EXPECT_EQ(setting->favourites()[0]->temperature(), 153);
    EXPECT_EQ(setting->favourites()[1]->brightness(), 100);
    EXPECT_EQ(setting->favourites()[1]->temperature(), 370);
    // The property hands out plain pointers for the interface, and its list must have the same
    // length as the owned one.
    EXPECT_EQ(setting->property("favourites").value<QList<RemoteControlFavourite*>>().size(), 2);
}

// One bad entry fails the whole list, even after a good one, as the row ending in 7 shows. The
// first row has a readable mode, which does not make up for missing favourites.
TEST(RemoteControlSetting, FailsOnlyOnUnreadableFavourites)
{
    const char* cases[] = {
        R"({"autoMode":{"targetLuxValue":300}})",
        R"({"favourites":null})",
        R"({"favourites":{}})",
        R"({"favourites":[{"brightness":40}]})",
        R"({"favourites":[{"temperature":250}]})",
        R"({"favourites":[{"brightness":"40","temperature":250}]})",
        R"({"favourites":[{"brightness":40,"temperature":250.5}]})",
        R"({"favourites":[{"brightness":40,"temperature":250},7]})",
        R"([])",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        LogCapture capture;
        const Decoded<RemoteControlSetting> decoded = RemoteControlSetting::fromJson(Json::parse(json), QString());
        EXPECT_FALSE(decoded);
        EXPECT_FALSE(decoded.error().isEmpty());
        EXPECT_EQ(capture.count(autoModeMessage), 0) << "the mode is not read after the favourites failed";
    }
}

// The measured value is read but never sent back, so decoding this output again would give a
// measurement of 0 instead of 120.
TEST(RemoteControlSetting, WritesTheTargetButNotTheMeasurement)
{
    const auto setting = decodeOrFail(R"({"favourites":[{"brightness":40.0,"temperature":250}],
        "autoMode":{"targetLuxValue":300,"lastMeasuredLuxValue":120}})");
    // Compared byte for byte, which also fixes the alphabetical key order, the absence of spaces
    // and 40.0 being written as 40.
    EXPECT_EQ(JsonCoding::dump(setting->toJson()),
              QByteArray(R"({"autoMode":{"targetLuxValue":300},"favourites":[{"brightness":40,"temperature":250}]})"));
}

// Copies must not share favourites: the working copy of a light's settings is edited by the interface and compared
// with the confirmed copy to decide what to upload.
TEST(RemoteControlSetting, CopiesAreDeepAndCompareByValue)
{
    const struct {
        const char* name;
        // Applied to the copy only. The flag after it says whether the copy should still equal its
        // source.
        std::function<void(RemoteControlSetting&)> edit;
        bool equal;
    } cases[] = {
        {"unchanged", [](RemoteControlSetting&) {}, true},
        {"favourite brightness", [](RemoteControlSetting& s) { s.favouriteList()[0]->setBrightness(41); }, false},
        {"favourite temperature", [](RemoteControlSetting& s) { s.favouriteList()[1]->setTemperature(300); }, false},
        {"favourite order",
         [](RemoteControlSetting& s) {
             // The list owns its elements, so a reordered list is built from copies and then moved
             // in. Both favourites keep their values here, which proves that order alone breaks
             // equality.
             RemoteControlSetting::Favourites reversed;
             reversed.push_back(s.favourites()[1]->copy());
             reversed.push_back(s.favourites()[0]->copy());
             s.setFavourites(std::move(reversed));
         },
         false},
        {"one favourite more",
         [](RemoteControlSetting& s) {
             RemoteControlSetting::Favourites more;
             for (const auto& favourite : s.favourites()) {
                 more.push_back(favourite->copy());
             }
             // The first two entries stay equal to the source, so only the differing length can
             // make the comparison fail.
             more.push_back(std::make_unique<RemoteControlFavourite>(50, 200));
             s.setFavourites(std::move(more));
         },
         false},
        {"target", [](RemoteControlSetting& s) { s.autoMode()->setTargetLuxValue(320); }, false},
        {"measurement", [](RemoteControlSetting& s) { s.autoMode()->setLastMeasuredLuxValue(10); }, false},
        {"mode replaced by an equal one",
         [](RemoteControlSetting& s) { s.setAutoMode(std::make_unique<RemoteControlAutoMode>(300, 120)); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = decodeOrFail(R"({"favourites":[{"brightness":40,"temperature":250},
            {"brightness":80,"temperature":200}],"autoMode":{"targetLuxValue":300,"lastMeasuredLuxValue":120}})");
        const std::unique_ptr<RemoteControlSetting> copy = source->copy();
        ASSERT_TRUE(copy->isEqual(*source));
        c.edit(*copy);
        EXPECT_EQ(copy->isEqual(*source), c.equal);
        // Asked from both sides, since a comparison that walked only one list could miss the extra
        // favourite in one direction.
        EXPECT_EQ(source->isEqual(*copy), c.equal);
        // A shared favourite or mode would show the edit here, in the source.
        EXPECT_EQ(source->favourites()[0]->brightness(), 40);
        EXPECT_EQ(source->favourites()[1]->temperature(), 200);
        EXPECT_EQ(source->autoMode()->targetLuxValue(), 300);
        EXPECT_EQ(source->autoMode()->lastMeasuredLuxValue(), 120);
    }
}

// The rows sit on the edges of the ranges: 0 to 200 is Cozy, 201 to 600 is Balanced, and
// everything else, negative values included, is Bright.
TEST(RemoteControlAutoMode, NamesTheTargetForTheInterface)
{
    const struct {
        int lux;
        const char* name;
    } cases[] = {{-1, "Bright"}, {0, "Cozy"}, {200, "Cozy"}, {201, "Balanced"}, {600, "Balanced"}, {601, "Bright"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lux);
        RemoteControlAutoMode mode(c.lux, 0);
        EXPECT_EQ(mode.targetLuxValueLocalizedString(), QLatin1String(c.name));
    }

    // Measured with the application font, which needs a running QGuiApplication. The function
    // under test returns a width, not a text.
    const QFontMetricsF metrics(QGuiApplication::font());
    const double widest = RemoteControlAutoMode::longestLuxValueLocalizedString();
    for (const char* name : {"Cozy", "Balanced", "Bright"}) {
        EXPECT_GE(widest, metrics.horizontalAdvance(QLatin1String(name))) << name;
    }
    // Rules out an overestimate. It relies on Balanced being the widest of the three names in the
    // font used by the test.
    EXPECT_EQ(widest, metrics.horizontalAdvance(QStringLiteral("Balanced")));
}

// Each row writes one property and expects exactly the listed properties to announce a change.
TEST(RemoteControlRecords, DerivedPropertiesFollowTheirInputs)
{
    // Both records outlive the loop and keep what earlier rows wrote. Each row must therefore
    // write a value its property does not hold yet, or nothing would be announced.
    RemoteControlAutoMode mode(500, 0);
    RemoteControlFavourite favourite(40, 250);
    const struct {
        QObject* record;
        const char* property;
        QVariant value;
        QList<const char*> announced;
        // Listed separately because a spy on an unrelated property is the only way to notice a
        // signal sent too often.
        QList<const char*> silent;
    } cases[] = {
        {&mode, "targetLuxValue", 150, {"targetLuxValue", "targetLuxValueLocalizedString"}, {"lastMeasuredLuxValue"}},
        {&mode, "lastMeasuredLuxValue", 90, {"lastMeasuredLuxValue"}, {"targetLuxValueLocalizedString"}},
        {&favourite, "brightness", 55.5, {"brightness"}, {"temperature"}},
        {&favourite, "temperature", 300, {"temperature"}, {"brightness"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        const QMetaObject* meta = c.record->metaObject();
        // Finds the notify signal through the property name, as a binding would. Names must match
        // the declared properties exactly: an unknown one yields no signal and a spy that stays at
        // zero.
        auto spyOn = [&](const char* name) {
            return std::make_unique<QSignalSpy>(c.record, meta->property(meta->indexOfProperty(name)).notifySignal());
        };
        std::vector<std::unique_ptr<QSignalSpy>> announced;
        std::vector<std::unique_ptr<QSignalSpy>> silent;
        for (const char* name : c.announced) {
            announced.push_back(spyOn(name));
        }
        for (const char* name : c.silent) {
            silent.push_back(spyOn(name));
        }
        ASSERT_TRUE(c.record->setProperty(c.property, c.value));
        // The second write stores the value already held and must stay silent, which is why the
        // counts below are 1 and not 2.
        ASSERT_TRUE(c.record->setProperty(c.property, c.value));
        for (const auto& spy : announced) {
            EXPECT_EQ(spy->count(), 1);
        }
        for (const auto& spy : silent) {
            EXPECT_EQ(spy->count(), 0);
        }
    }
    // The mode started at 500, which is Balanced, and the first row set it to 150, so the derived
    // name has moved to Cozy.
    EXPECT_EQ(mode.property("targetLuxValueLocalizedString").toString(), QStringLiteral("Cozy"));
}

// The minimum is looked up on each call: 0 with nothing stored, 1.5 from a registered default,
// then 3 once a set value overrides that default. The preferences object is obtained before either
// change, so a value cached in it would show up.
TEST(RemoteControlFavourite, ReadsTheEnforcedMinimumOnEveryRead)
{
    TestDefaultsStore defaults;
    const Preferences preferences = defaults.preferences();
    // Below both later minimums, so clamping on construction or on read would change the final
    // value.
    const RemoteControlFavourite favourite(0.5, 250);
    EXPECT_EQ(RemoteControlFavourite::enforcedBrightnessMinimum(preferences), 0);
    defaults.store().registerDefaults({{QStringLiteral("enforcedBrightnessMinimum"), 1.5}});
    EXPECT_EQ(RemoteControlFavourite::enforcedBrightnessMinimum(preferences), 1.5);
    defaults.store().setValue(QStringLiteral("enforcedBrightnessMinimum"), 3);
    EXPECT_EQ(RemoteControlFavourite::enforcedBrightnessMinimum(preferences), 3);
    EXPECT_EQ(favourite.brightness(), 0.5) << "the favourite is never clamped";
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
