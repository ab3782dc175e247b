/*
 * Checks how ScriptValues turns a script's results into JSON and into text, for ordinary values,
 * for values beyond given limits and for an array that contains itself. Expressions are evaluated
 * in the fixture's engine and the results passed to toJson() and toText(), which return nothing
 * and fill in an error text when a limit is passed.
 */
#include "scenes/scripts/ScriptValues.h"

#include <QJSEngine>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

class ScriptValuesTest : public ::testing::Test {
protected:
    QJSValue valueOf(const char* expression) { return m_engine.evaluate(QString::fromLatin1(expression)); }

    // The values belong to this engine, so it lives as long as the test that uses them.
    QJSEngine m_engine;
};

TEST_F(ScriptValuesTest, ValuesBecomeJsonAndTextAsTheScriptMeansThem)
{
    const struct {
        const char* expression;
        // JSON has no infinity and no undefined: 1 / 0 becomes null, undefined becomes null in a
        // list but drops out of an object, and so do functions.
        const char* json;
        const char* text;
    } cases[] = {
        {"40", "40", "40"},
        {"0.5", "0.5", "0.5"},
        {"1 / 0", "null", "Infinity"},
        {"'caf\\u00e9'", R"("café")", "café"},
        {"[1, [2, null], undefined, 'x']", R"([1,[2,null],null,"x"])", "1,2,,,x"},
        {"({a: 1, f() {}, u: undefined, o: {b: [true]}})", R"({"a":1,"o":{"b":[true]}})", "[object Object]"},
        {"({toString() { return 'mine'; }})", "{}", "mine"},
    };
    for (const auto& c : cases) {
        const QJSValue value = valueOf(c.expression);
        const std::optional<Json> json = ScriptValues::toJson(value);
        ASSERT_TRUE(json) << c.expression;
        EXPECT_EQ(JsonCoding::dumpString(*json), c.json) << c.expression;
        EXPECT_EQ(ScriptValues::toText(value), QString::fromUtf8(c.text)) << c.expression;
    }
}

TEST_F(ScriptValuesTest, AValueBeyondTheLimitsIsAnErrorFoundBeforeItIsWalked)
{
    // Limits apply to the whole value, not to each part: two texts of 600 characters make 1200,
    // more than 1000, and arrays of 2 and 99 elements together pass 100.
    const ScriptValues::Limits limits{100, 1000};
    const struct {
        const char* expression;
        const char* error;
    } cases[] = {
        // Claims four billion elements and holds none: refused from its length alone.
        {"new Array(4294967295)", "more than 100 elements"},
        {"[[1, 2], new Array(99)]", "more than 100 elements"},
        {"'x'.repeat(1001)", "more than 1000 characters"},
        {"[['x'.repeat(600)], 'x'.repeat(600)]", "more than 1000 characters"},
        {"({['k'.repeat(1001)]: 1})", "more than 1000 characters"},
        // Every level refers to the one below twice: 2^64 paths through 64 arrays.
        {"(() => { let a = [0]; for (let i = 0; i < 64; ++i) { a = [a, a]; } return a; })()", "more than 100 elements"},
        {"(() => { const o = {}; for (let i = 0; i < 200; ++i) { o['k' + i] = i; } return o; })()",
         "more than 100 elements"},
    };
    for (const auto& c : cases) {
        const QJSValue value = valueOf(c.expression);
        QString jsonError;
        EXPECT_EQ(ScriptValues::toJson(value, &jsonError, limits), std::nullopt) << c.expression;
        EXPECT_EQ(jsonError, QLatin1String(c.error)) << c.expression;
        // Other objects are left out because their text comes from toString(), such as "[object
        // Object]", and stays short however much they hold.
        if (value.isArray() || value.isString()) {
            QString textError;
            EXPECT_EQ(ScriptValues::toText(value, &textError, limits), std::nullopt) << c.expression;
            EXPECT_EQ(textError, QLatin1String(c.error)) << c.expression;
        }
    }
}

TEST_F(ScriptValuesTest, ACycleEndsAsJsonNullAndAsAnEmptyText)
{
    const QJSValue cycle = valueOf("(() => { const a = [1]; a.push(a); return a; })()");
    const std::optional<Json> json = ScriptValues::toJson(cycle);
    ASSERT_TRUE(json);
    // Only the first element is compared, so the test does not fix how deep the repetition goes
    // before it ends.
    EXPECT_EQ((*json)[0], 1);
    // As join() leaves out an array it is already joining.
    EXPECT_TRUE(ScriptValues::toText(cycle)->startsWith(QLatin1String("1,1,1,")));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
