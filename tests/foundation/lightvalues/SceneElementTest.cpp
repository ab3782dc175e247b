/*
 * Exercises a single step of a scene: its JSON form, equality, change signals, conversion to and
 * from QColor, and the named transition speeds. Steps come from the default constructor, from
 * fromJson() or from fromColor(), and are checked through toJson() and the getters. Reading is
 * strict about which numbers are present but not about their range, so values beyond the usual
 * limits must survive unchanged.
 */
#include "foundation/lightvalues/SceneElement.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Dereferences the parse result without a check, so the text has to be valid JSON. Bodies that
// should fail here must fail in fromJson(), not in the parser.
Json parsed(const char* text)
{
    return *JsonCoding::parse(QByteArray(text));
}

TEST(SceneElementTest, NewElementIsBlackForThreeSecondsWithOneSecondTransition)
{
    const SceneElement element;
    EXPECT_EQ(JsonCoding::dumpString(element.toJson()),
              "{\"brightness\":0,\"durationMs\":3000,\"hue\":0,\"saturation\":0,\"transitionMs\":1000}");
}

// All five keys must be there as numbers; null, a string, a boolean or a bare array fails. A hue
// of -4 or a saturation of 400 is accepted, and unknown keys are skipped.
TEST(SceneElementTest, ReadsTheFiveRequiredNumbers)
{
    struct {
        const char* json;
        bool reads;
    } const cases[] = {
        {R"({"hue":120,"saturation":50.5,"brightness":80,"durationMs":2500,"transitionMs":1})", true},
        {R"({"hue":120,"saturation":50.5,"brightness":80,"durationMs":2500.0,"transitionMs":1,"extra":"x"})", true},
        {R"({"hue":-4,"saturation":400,"brightness":80,"durationMs":0,"transitionMs":1})", true},
        {R"({"hue":120,"saturation":50.5,"brightness":80,"durationMs":2500})", false},
        {R"({"hue":120,"saturation":50.5,"brightness":80,"durationMs":2500,"transitionMs":null})", false},
        {R"({"hue":"120","saturation":50.5,"brightness":80,"durationMs":2500,"transitionMs":1})", false},
        {R"({"hue":true,"saturation":50.5,"brightness":80,"durationMs":2500,"transitionMs":1})", false},
        {R"([120,50.5,80,2500,1])", false},
    };
    for (const auto& c : cases) {
        Decoded<SceneElement> element = SceneElement::fromJson(parsed(c.json));
        // Stops before the element is dereferenced if the outcome differs from the row, and shows
        // the decoder's message.
        ASSERT_EQ(static_cast<bool>(element), c.reads) << c.json << " " << element.error().toStdString();
        if (c.reads) {
            // What is read is written back unchanged, out-of-range values included.
            Json expected = parsed(c.json);
            // Unknown keys are not kept by the element, so this one has to go before the two are
            // compared.
            expected.erase("extra");
            EXPECT_EQ(element->toJson(), expected) << c.json;
        }
    }
}

// Numbers are compared by value: 2500 and 2500.0 are the same duration, however they were written.
TEST(SceneElementTest, EqualityComparesAllFiveFieldsAsNumbers)
{
    Decoded<SceneElement> integral =
        SceneElement::fromJson(parsed(R"({"hue":1,"saturation":2,"brightness":3,"durationMs":2500,"transitionMs":5})"));
    Decoded<SceneElement> fractional = SceneElement::fromJson(
        parsed(R"({"hue":1.0,"saturation":2,"brightness":3,"durationMs":2500.0,"transitionMs":5})"));
    ASSERT_TRUE(integral && fractional);
    EXPECT_TRUE(integral->isEqual(*fractional.get()));

    // Pointers to the setters let one loop prove that every field takes part in the comparison. A
    // new field needs its setter added here.
    void (SceneElement::*setters[])(double) = {&SceneElement::setHue, &SceneElement::setSaturation,
                                               &SceneElement::setBrightness, &SceneElement::setDurationMs,
                                               &SceneElement::setTransitionMs};
    for (const auto setter : setters) {
        // A fresh copy per setter keeps the changes apart, so a difference can come only from the
        // field being tested.
        const std::unique_ptr<SceneElement> changed = integral->copy();
        EXPECT_TRUE(changed->isEqual(*integral.get()));
        (changed.get()->*setter)(42.5);
        // 42.5 differs from all the starting values, so each setter makes a real change.
        EXPECT_FALSE(changed->isEqual(*integral.get()));
        EXPECT_TRUE(integral->isEqual(*fractional.get())) << "the copy is independent";
        (changed.get()->*setter)(std::nan(""));
        EXPECT_FALSE(changed->isEqual(*changed)) << "a NaN equals nothing";
    }
}

TEST(SceneElementTest, SettersAnnounceOnlyChanges)
{
    SceneElement element;
    QSignalSpy hue(&element, &SceneElement::hueChanged);
    QSignalSpy duration(&element, &SceneElement::durationMsChanged);
    // Sets the value the element already has, as does the 3000 for the duration below; neither may
    // emit. That leaves one signal for each spy.
    element.setHue(0.0);
    element.setHue(200.0);
    element.setDurationMs(3000.0);
    element.setDurationMs(500.0);
    EXPECT_EQ(hue.count(), 1);
    EXPECT_EQ(duration.count(), 1);
    EXPECT_EQ(element.hue(), 200.0);
    EXPECT_EQ(element.durationMs(), 500.0);
}

// Converts fractions of a QColor to degrees and percent: 0.75 of the circle becomes 270. White and
// black, which have no hue, and red at 0 degrees all come out with a hue of 1, not 0.
TEST(SceneElementTest, ColoursBecomeStepsInTheLightsUnits)
{
    struct {
        QColor colour;
        double hue;
        double saturation;
        double brightness;
    } const cases[] = {
        {QColor(Qt::white), 1.0, 0.0, 100.0},
        {QColor(Qt::black), 1.0, 0.0, 0.0},
        {QColor(255, 0, 0), 1.0, 100.0, 100.0},
        {QColor::fromHsvF(0.75f, 1.0f, 1.0f), 270.0, 100.0, 100.0},
        // Saturation is truncated, brightness rounded.
        {QColor::fromHsvF(0.5f, 0.507f, 0.507f), 180.0, 50.0, 51.0},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<SceneElement> element = SceneElement::fromColor(c.colour);
        ASSERT_TRUE(element) << c.colour.name().toStdString();
        EXPECT_EQ(element->hue(), c.hue) << c.colour.name().toStdString();
        EXPECT_EQ(element->saturation(), c.saturation) << c.colour.name().toStdString();
        EXPECT_EQ(element->brightness(), c.brightness) << c.colour.name().toStdString();
        EXPECT_EQ(element->durationMs(), 3000.0);
        EXPECT_EQ(element->transitionMs(), 1000.0);
    }
}

TEST(SceneElementTest, ColourOfAStepUsesItsBrightnessOnlyWhenAsked)
{
    SceneElement element;
    // The brightness is left at 0 so that the two calls differ clearly: full value when it is
    // ignored, 0 when it is used.
    element.setSaturation(100.0);
    std::optional<QColor> colour = element.color(false);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->hsvHueF(), 0.0f);
    EXPECT_EQ(colour->valueF(), 1.0f);
    colour = element.color(true);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->valueF(), 0.0f);

    element.setHue(120.0);
    element.setBrightness(50.0);
    colour = element.color(true);
    ASSERT_TRUE(colour);
    EXPECT_NEAR(colour->hsvHueF(), 120.0 / 360.0, 1e-4);
    EXPECT_NEAR(colour->valueF(), 0.5, 1e-4);
}

TEST(SceneElementTest, TransitionSpeedsMapSecondsToElementTransitions)
{
    using Speed = SceneElement::TransitionSpeed;
    // Raw values are in seconds and transitions in milliseconds, so Medium pairs 1.0 with 1000.
    // Fast is 0.001 seconds, one millisecond, and not zero.
    struct {
        Speed speed;
        double seconds;
        double transitionMs;
        const char* name;
    } const cases[] = {
        {Speed::Fast, 0.001, 1.0, "Fast"},
        {Speed::Medium, 1.0, 1000.0, "Medium"},
        {Speed::Slow, 5.0, 5000.0, "Slow"},
        {Speed::VerySlow, 10.0, 10000.0, "Very Slow"},
    };
    std::size_t index = 0;
    for (const auto& c : cases) {
        // Ties the order of the list to the order of the rows, so moving a speed in either one
        // fails the test.
        EXPECT_EQ(SceneElement::allTransitionSpeeds.at(index++), c.speed);
        EXPECT_EQ(SceneElement::rawValue(c.speed), c.seconds);
        EXPECT_EQ(SceneElement::transitionMs(c.speed), c.transitionMs);
        EXPECT_EQ(SceneElement::transitionSpeedFromRawValue(c.seconds), c.speed);
        EXPECT_EQ(SceneElement::localizedName(c.speed), QString::fromUtf8(c.name));
    }
    // The lookup needs an exact match and does not pick the nearest speed. 1000 is Medium in
    // milliseconds, which is the wrong unit here, so it finds nothing.
    for (const double unknown : {0.0, 0.5, 3.0, 1000.0, std::nan("")}) {
        EXPECT_FALSE(SceneElement::transitionSpeedFromRawValue(unknown)) << unknown;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
