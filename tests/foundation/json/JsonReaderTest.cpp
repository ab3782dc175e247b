#include "foundation/json/JsonReader.h"
#include "foundation/json/KeptJsonDocument.h"

#include "tests/support/IdenticalJson.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

std::string readerNesting(int depth)
{
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// What nlohmann's own parser makes of the text.
Json parsedAfresh(const std::string& text)
{
    return Json::parse(text);
}

// Documents that differ from one another in every way a document read over another has to undo: members gained
// and lost, values changing kind (number types included), arrays growing and shrinking, objects turning into arrays,
// repeated keys, strings longer and shorter than the ones before.
const std::vector<std::string> readerDocuments = {
    R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40,"temperature":213}]})",
    R"({"numberOfLights":1,"lights":[{"on":0,"brightness":40.5,"hue":120,"saturation":50}]})",
    R"({"numberOfLights":2,"lights":[{"on":1},{"on":-1,"name":"a scene with a name too long for a short string"}]})",
    R"({"numberOfLights":1.0,"lights":[]})",
    R"({"lights":{"on":1,"brightness":40}})",
    R"({"a":{"x":1,"y":[1,2,3]},"a":{"z":"s"}})", // of repeated keys the last value counts, whole
    R"({"a":[1,2,3],"b":1,"a":[4]})",
    R"({"b":1,"a":2,"b":3})",
    R"({"a":0,"b":0,"c":0})",
    R"({"a":1,"a":1.0,"a":-0,"a":18446744073709551615})",
    R"({"a":{"b":{"c":{}}},"a":null})",
    R"([{"a":1},{"a":1,"b":2},[],{},"s"])",
    R"([[],[[]],[[],[]],1e5,-0.0,123456789012345678901234567890])",
    R"({"s":"short","t":"x","u":[]})",
    R"({"s":"a longer text than fits in a short string","t":null,"u":{}})",
    R"({"":0,"\u0000":1,"\u00e9":true,"e\u0301":false})",
    "[1,-1,1.5,\"x\",true,false,null]",
    "{}",
    "[]",
    "0",
    "-0.0",
    "\"text\"",
    "null",
    readerNesting(JsonCoding::maximumNestingDepth),
};

// Texts that do not read, stopped at every stage of a document.
const std::vector<std::string> readerBrokenTexts = {
    R"({"numberOfLights":1,"lights":[{"on":1,"brightness":4)",
    R"({"a":{"b":[1,2,{"c":)",
    R"({"a":1}})",
    "[1,]",
    "{\"a\":\"\xff\"}",
    "{\"a\":\"\xe2\x82\"}",
    R"({"a":1e400})",
    "{\"a\":" + readerNesting(JsonCoding::maximumNestingDepth) + "}",
};

TEST(JsonReader, ReadsEachDocumentOverAnyOtherAsItReadsAfresh)
{
    for (const std::string& before : readerDocuments) {
        for (const std::string& text : readerDocuments) {
            JsonReader reader;
            ASSERT_TRUE(reader.read(QByteArray::fromStdString(before))) << before;
            ASSERT_TRUE(reader.read(QByteArray::fromStdString(text))) << text;
            EXPECT_TRUE(identicalJson(reader.document(), parsedAfresh(text)))
                << text << " read over " << before << " gave " << reader.document().dump();
        }
    }
}

TEST(JsonReader, TextThatDoesNotReadFailsAsAfreshAndSpoilsNoLaterDocument)
{
    for (const std::string& before : readerDocuments) {
        for (const std::string& broken : readerBrokenTexts) {
            JsonReader reader;
            ASSERT_TRUE(reader.read(QByteArray::fromStdString(before)));
            QString error;
            QString errorAfresh;
            EXPECT_FALSE(reader.read(QByteArray::fromStdString(broken), &error)) << broken;
            EXPECT_FALSE(JsonCoding::parse(QByteArray::fromStdString(broken), &errorAfresh).has_value());
            EXPECT_EQ(error, errorAfresh) << broken;
            // The half-read text is left in the document; the next one reads as it does afresh all the same.
            ASSERT_TRUE(reader.read(QByteArray::fromStdString(before)));
            EXPECT_TRUE(identicalJson(reader.document(), parsedAfresh(before))) << before << " after " << broken;
        }
    }
}

TEST(KeptJsonDocument, TheNextLeaseReadsOverTheDocumentOfTheLast)
{
    KeptJsonDocument kept;
    const QByteArray reply = R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40,"temperature":213}]})";
    {
        KeptJsonDocument::Lease lease(kept);
        ASSERT_TRUE(lease.read(reply));
    }
    {
        KeptJsonDocument::Lease lease(kept);
        EXPECT_TRUE(identicalJson(lease.document(), parsedAfresh(reply.toStdString())));
        // A document read from a long text is not kept: a thread keeps no more than a typical reply.
        const QByteArray longText = '[' + QByteArray(KeptJsonDocument::keptTextLimit, ' ') + "[1]]";
        ASSERT_TRUE(lease.read(longText));
    }
    KeptJsonDocument::Lease lease(kept);
    EXPECT_TRUE(lease.document().is_null());
}

TEST(KeptJsonDocument, ALeaseTakenWhileAnotherLastsReadsIntoADocumentOfItsOwn)
{
    KeptJsonDocument kept;
    KeptJsonDocument::Lease outer(kept);
    ASSERT_TRUE(outer.read(R"({"a":[1,2,3]})"));
    {
        KeptJsonDocument::Lease inner(kept);
        ASSERT_TRUE(inner.read(R"({"a":{"b":1}})"));
        EXPECT_TRUE(identicalJson(inner.document(), parsedAfresh(R"({"a":{"b":1}})")));
    }
    EXPECT_TRUE(identicalJson(outer.document(), parsedAfresh(R"({"a":[1,2,3]})")));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
