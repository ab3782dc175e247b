/*
 * Checks which property maps and single values the validator accepts, and the exact wording, paths
 * and order of what it reports. The helpers first build inputs that sit at a limit or one step
 * past it, and turn the results into standard strings. One table then sends its rows through the
 * map form of validate and compares errors, warnings and isValid. Two further tests pin the order
 * of errors when several limits are broken at once, and how a path starts for a lone value as
 * opposed to a map.
 */
#include "telemetry/core/PropertyValueValidator.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The count is of pieces, not of bytes or QChars. The two bytes "\xc3\xa9" decode to one QChar, so
// 128 repeats give a text of length 128 that takes 256 bytes in UTF-8, which is what the byte
// limit is tested with.
QString repeated(const char* piece, int count)
{
    return QString::fromUtf8(piece).repeated(count);
}

// count members "k0", "k1", ... holding the given value.
PropertyValue::Dictionary manyKeys(int count, const PropertyValue& value)
{
    PropertyValue::Dictionary map;
    for (int i = 0; i < count; ++i) {
        map.emplace(QStringLiteral("k%1").arg(i), value);
    }
    return map;
}

// The parentheses pick the constructor that takes a size and a value to copy. A negative count
// would turn into a huge size in the cast.
PropertyValue::Array repeatedElements(int count, const PropertyValue& value)
{
    return PropertyValue::Array(static_cast<std::size_t>(count), value);
}

// Standard strings, so that a failed comparison shows the texts.
std::vector<std::string> texts(const QStringList& list)
{
    std::vector<std::string> result;
    for (const QString& text : list) {
        result.push_back(text.toStdString());
    }
    return result;
}

// Keeps the order of the errors, so comparing two of these lists checks the order as well as the
// wording.
std::vector<std::string> descriptions(const PropertyValue::ValidationResult& result)
{
    QStringList list;
    for (const auto& error : result.errors) {
        list.append(error.description());
    }
    return texts(list);
}

// A property map of one property "k", a list of short texts, whose compact JSON takes exactly the given size. Each
// text of 100 letters takes 103 bytes with its quotes and comma, so the last text is left between 90 and 193 long.
PropertyMap mapOfSize(int bytes)
{
    // For 8192 bytes this gives 8092 / 103 = 78 full texts, which take 8034 bytes.
    PropertyValue::Array elements = repeatedElements((bytes - 100) / 103, QString(100, QLatin1Char('x')));
    // The empty text stands in for the last one while the size is measured, so its quotes are
    // already counted in base.
    elements.emplace_back(QString());
    const int base =
        static_cast<int>(JsonCoding::dumpString(Json{{"k", PropertyValue(elements).toMixpanelJSON()}}).size());
    // Each 'y' adds exactly one byte, as it needs no escape. For 8192, base is 8034 + 2 quotes + 8
    // bytes around the list = 8044, which leaves 148 letters. That stays below 255, so the size is
    // the only limit such a map can break.
    elements.back() = QString(bytes - base, QLatin1Char('y'));
    return {{QStringLiteral("k"), PropertyValue(elements)}};
}

// Rows come in pairs around a limit where there is one: 255 and 256 bytes, three and four levels,
// 50 and 51 objects, 8192 and 8193 bytes. A new row should break only the limits it names, because
// both lists are compared in full.
TEST(PropertyValueValidatorTest, ValidationOfPropertyMaps)
{
    // Under the key "a" this makes objects at a, a.b, a.b.c and a.b.c.d. The innermost counts as a
    // level although it is empty.
    const PropertyValue deepObject = PropertyValue::dictionary(
        {{QStringLiteral("b"),
          PropertyValue::dictionary(
              {{QStringLiteral("c"),
                PropertyValue::dictionary({{QStringLiteral("d"), PropertyValue::dictionary({})}})}})}});
    // Here d is a number, so a.b.c is the deepest object and the limit of 3 is just met.
    const PropertyValue oneLevelLess = PropertyValue::dictionary(
        {{QStringLiteral("b"),
          PropertyValue::dictionary({{QStringLiteral("c"), PropertyValue::dictionary({{QStringLiteral("d"), 1}})}})}});
    PropertyValue::Dictionary wideObject = manyKeys(256, 1);
    // "long" joins the keys k0 to k255, which makes the 257 that the error reports. Its value is
    // one byte too long, to show that members are still checked once the key count has failed.
    wideObject.insert_or_assign(QStringLiteral("long"), repeated("x", 256));
    const PropertyValue object = PropertyValue::dictionary({{QStringLiteral("name"), "n"}});
    // Used in three rows because the place of a long text matters: it is an error as a member of a
    // listed object or in a list of texts, but not as an element beside a listed object.
    const PropertyValue text300 = repeated("t", 300);

    const struct {
        const char* name;
        PropertyMap properties;
        QStringList errors;
        QStringList warnings;
    } cases[] = {
        {"text of 255 bytes", {{QStringLiteral("s"), repeated("x", 255)}}, {}, {}},
        {"text of 256 bytes",
         {{QStringLiteral("s"), repeated("x", 256)}},
         {QStringLiteral("String too long at 's': max 255 bytes, got 256")},
         {}},
        {"128 two-byte letters",
         {{QStringLiteral("s"), repeated("\xc3\xa9", 128)}},
         {QStringLiteral("String too long at 's': max 255 bytes, got 256")},
         {}},
        {"objects four deep",
         {{QStringLiteral("a"), deepObject}},
         {QStringLiteral("Nesting too deep at 'a.b.c.d': max 3, got 4")},
         {}},
        {"objects three deep", {{QStringLiteral("a"), oneLevelLess}}, {}, {}},
        {"object of 256 keys, its members still checked",
         {{QStringLiteral("wide"), PropertyValue(wideObject)}},
         {QStringLiteral("Too many keys at 'wide': max 255, got 257"),
          QStringLiteral("String too long at 'wide.long': max 255 bytes, got 256")},
         {}},
        {"list of 51 objects",
         {{QStringLiteral("tags"), PropertyValue(repeatedElements(51, object))}},
         {},
         {QStringLiteral("List at 'tags' has 51 items, recommended max is 50")}},
        {"list of 50 objects", {{QStringLiteral("tags"), PropertyValue(repeatedElements(50, object))}}, {}, {}},
        {"list of 51 texts", {{QStringLiteral("tags"), PropertyValue(repeatedElements(51, "t"))}}, {}, {}},
        {"object inside a listed object",
         {{QStringLiteral("items"),
           PropertyValue::array({PropertyValue::dictionary({{QStringLiteral("x"), object}})})}},
         {QStringLiteral("Nested object in list at 'items[0].x': Mixpanel list of objects cannot contain nested "
                         "objects")},
         {}},
        {"list of objects inside a listed object",
         {{QStringLiteral("items"),
           PropertyValue::array(
               {1, PropertyValue::dictionary({{QStringLiteral("x"), PropertyValue::array({2, object})}})})}},
         {QStringLiteral("Nested object in list at 'items[1].x': Mixpanel list of objects cannot contain nested "
                         "objects")},
         {}},
        {"long member of a listed object",
         {{QStringLiteral("items"),
           PropertyValue::array({PropertyValue::dictionary({{QStringLiteral("y"), text300}})})}},
         {QStringLiteral("String too long at 'items[0].y': max 255 bytes, got 300")},
         {}},
        {"long text beside a listed object",
         {{QStringLiteral("items"), PropertyValue::array({object, text300})}},
         {},
         {}},
        {"long text in a list of texts",
         {{QStringLiteral("items"), PropertyValue::array({"a", text300})}},
         {QStringLiteral("String too long at 'items[1]': max 255 bytes, got 300")},
         {}},
        {"compact JSON of 8192 bytes", mapOfSize(8192), {}, {}},
        {"compact JSON of 8193 bytes",
         mapOfSize(8193),
         {QStringLiteral("Property size too large: max 8192 bytes, estimated 8193")},
         {}},
    };
    for (const auto& entry : cases) {
        const PropertyValue::ValidationResult result = PropertyValueValidator::validate(entry.properties);
        EXPECT_EQ(descriptions(result), texts(entry.errors)) << entry.name;
        EXPECT_EQ(texts(result.warnings), texts(entry.warnings)) << entry.name;
        // Validity depends on errors alone: the row with 51 objects has a warning and must still
        // be valid.
        EXPECT_EQ(result.isValid(), entry.errors.isEmpty()) << entry.name;
    }
}

// Breaks three limits with one map: the number of keys, the length of one text and the total size.
// The error for the map itself comes before those of its members, and the size comes last.
TEST(PropertyValueValidatorTest, MapErrorsComeInOrderWithTheSizeLast)
{
    // 256 members of more than 40 bytes each take over 10,000 bytes, well past 8192.
    PropertyMap properties = manyKeys(256, repeated("x", 40));
    // Replaces the value of a key that is already there, so the count stays at 256.
    properties.insert_or_assign(QStringLiteral("k1"), repeated("x", 256));
    const PropertyValue::ValidationResult result = PropertyValueValidator::validate(properties);
    // Stops the test here if the count is wrong, since the lines below index into the list.
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_EQ(result.errors[0], PropertyValue::ValidationError::tooManyKeys(QStringLiteral("$"), 255, 256));
    EXPECT_EQ(result.errors[1], PropertyValue::ValidationError::stringTooLong(QStringLiteral("k1"), 255, 256));
    EXPECT_EQ(result.errors[2].errorCase(), PropertyValue::ValidationError::Case::propertySizeTooLarge);
}

// A value checked alone has no key to start its path, so "$" stands for the root, and the second
// element becomes "$[1]". Inside a map the path starts with the property's key and has no "$".
TEST(PropertyValueValidatorTest, ValueCheckNamesPathsFromTheRoot)
{
    const PropertyValue list = PropertyValue::array({"a", repeated("x", 256)});
    const PropertyValue::ValidationResult own = PropertyValueValidator::validate(list);
    ASSERT_EQ(own.errors.size(), 1u);
    EXPECT_EQ(own.errors[0].path(), QStringLiteral("$[1]"));

    // Naming PropertyMap makes this a check of a whole map rather than of one value.
    const PropertyValue::ValidationResult inMap = PropertyValueValidator::validate(
        PropertyMap{{QStringLiteral("mode"), PropertyValue::dictionary({{QStringLiteral("a"), list}})}});
    ASSERT_EQ(inMap.errors.size(), 1u);
    EXPECT_EQ(inMap.errors[0].path(), QStringLiteral("mode.a[1]"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
