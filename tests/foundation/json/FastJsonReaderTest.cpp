#include "foundation/json/FastJsonReader.h"
#include "foundation/json/JsonCoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <thread>

namespace {

std::optional<Json> fast(const std::string& text)
{
    return FastJsonReader::read(text.data(), text.data() + text.size());
}

// What nlohmann's own parser makes of the text, or its error.
struct Reference {
    std::optional<Json> value;
    std::string error;
};

Reference reference(const std::string& text)
{
    try {
        return {Json::parse(text), {}};
    } catch (const Json::exception& e) {
        return {std::nullopt, e.what()};
    }
}

// Equal values of the same JSON types throughout: Json's own == takes 1, 1u and 1.0 for one another.
bool identical(const Json& lhs, const Json& rhs)
{
    if (lhs.type() != rhs.type()) {
        return false;
    }
    if (lhs.is_number_float()) {
        const double l = lhs.get<double>();
        const double r = rhs.get<double>();
        return l == r && std::signbit(l) == std::signbit(r);
    }
    if (lhs.is_object()) {
        if (lhs.size() != rhs.size()) {
            return false;
        }
        for (auto it = lhs.begin(); it != lhs.end(); ++it) {
            const auto match = rhs.find(it.key());
            if (match == rhs.end() || !identical(it.value(), *match)) {
                return false;
            }
        }
        return true;
    }
    if (lhs.is_array()) {
        if (lhs.size() != rhs.size()) {
            return false;
        }
        for (std::size_t i = 0; i < lhs.size(); ++i) {
            if (!identical(lhs[i], rhs[i])) {
                return false;
            }
        }
        return true;
    }
    return lhs == rhs;
}

std::string nested(int depth)
{
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// The reader reads these exactly as nlohmann does.
const std::string readDocuments[] = {
    R"({"powerOnBehavior":1,"powerOnBrightness":20.5,"battery":{"bypass":0},"ledIndicator":{}})",
    " \t\r\n[ 1 , -1 , 1.5 , \"x\" , true , false , null , [ ] , { } ] \n",
    R"({"b":1,"a":2,"b":3})", // the last of repeated keys counts
    "0",
    "-0.0",
    "[-0.5,-0e1]",
    "0.1",
    "1e5",
    "1E+2",
    "25e-1", // integers are typed by their sign, the rest are floats
    "18446744073709551615",
    "-9223372036854775808",
    "2.2250738585072014e-308",
    "5e-324",
    "1.7976931348623157e308",
    R"("\"\\\/\b\f\n\r\t")",
    R"("\u0000\u00e9\u20AC\ud83d\ude00")",
    "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\x7f\"",
    nested(JsonCoding::maximumNestingDepth),
    "[\"[[[\\\"\"]",
};

// Broken text, which the reader declines so that nlohmann words the error.
const std::string brokenDocuments[] = {
    "",
    "   ",
    "{",
    "[1,]",
    R"({"a":1,})",
    R"({"a" 1})",
    "{1:2}",
    R"({"a":1}})",
    "[1] x",
    "01",
    "-",
    "1.",
    ".5",
    "+1",
    "1e",
    "1e+",
    "-a",
    "tru",
    "nul",
    "falsey",
    "NaN",
    "'a'",
    "/*c*/1",
    "\"abc",
    "\"\x01\"",
    "\"\\x\"",
    R"("\u12G4")",
    R"("\ud800")",
    R"("\udc00")",
    R"("\ud800\u0041")",
    "\"\xc0\x80\"",
    "\"\xed\xa0\x80\"",
    "\"\xf4\x90\x80\x80\"",
    "\"\xe0\x9f\x80\"",
    "\"\xc3\"",
    "\"\xff\"",
    "1e400",
    "[-1e400]",
};

// Valid forms the reader may leave to nlohmann.
const std::string leftToNlohmann[] = {
    "\xef\xbb\xbf{\"a\":1}", // a byte-order mark
    std::string("{}\0{", 3), // a NUL ends the text
    "1e-400",
    "[-2e-324]", // too small for a double: zero
    "-0",
    "[0,-0]", // a signed integer, where "0" is unsigned
    "18446744073709551616",
    "-9223372036854775809",
    "123456789012345678901234567890", // whole numbers beyond 64 bits: floats
};

} // namespace

TEST(FastJsonReader, ReadsWhatNlohmannReadsWithTheSameTypes)
{
    for (const std::string& text : readDocuments) {
        const std::optional<Json> parsed = fast(text);
        const Reference expected = reference(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        ASSERT_TRUE(expected.value.has_value()) << text;
        EXPECT_TRUE(identical(*parsed, *expected.value)) << text << " read as " << parsed->dump();
    }
}

TEST(FastJsonReader, DeclinesBrokenTextAndJsonCodingGivesNlohmannsError)
{
    for (const std::string& text : brokenDocuments) {
        EXPECT_FALSE(fast(text).has_value()) << text;
        QString error;
        EXPECT_FALSE(JsonCoding::parse(QByteArray::fromStdString(text), &error).has_value()) << text;
        EXPECT_EQ(error, QString::fromStdString(reference(text).error)) << text;
    }
}

TEST(FastJsonReader, RareValidFormsAreStillParsedByJsonCoding)
{
    for (const std::string& text : leftToNlohmann) {
        const std::optional<Json> parsed = JsonCoding::parse(QByteArray::fromStdString(text));
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_TRUE(identical(*parsed, *reference(text).value)) << text;
    }
}

// Each thread has a parser of its own, which grows for larger documents; the nesting limit holds throughout.
TEST(FastJsonReader, NestingLimitHoldsOnEveryThreadAndForLargerDocuments)
{
    const auto check = [] {
        const std::string padding(1 << 16, ' ');
        EXPECT_TRUE(fast("[1]").has_value());
        EXPECT_TRUE(fast(padding + nested(JsonCoding::maximumNestingDepth)).has_value());
        EXPECT_FALSE(fast(padding + nested(JsonCoding::maximumNestingDepth + 1)).has_value());
        EXPECT_FALSE(fast(nested(JsonCoding::maximumNestingDepth + 1)).has_value());
    };
    check();
    std::thread other(check);
    other.join();
}
