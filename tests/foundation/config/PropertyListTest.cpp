/*
 * Checks how XML property lists become QVariant values, and which files are accepted as
 * dictionaries. One test parses a document from memory and compares values as well as their types.
 * The other writes small files to a temporary folder and expects a value only where the whole file
 * reads and its top level is a dictionary.
 */
#include "foundation/config/PropertyList.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Adds both outer tags itself, so a body that lacks its own closing tag makes a malformed
// document.
QByteArray xml(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

TEST(PropertyListTest, ConvertsEveryValueKind)
{
    const QByteArray bytes = xml("<dict>"
                                 "<key>yes</key><true/><key>no</key><false/>"
                                 "<key>integer</key><integer>42</integer>"
                                 "<key>negative</key><integer>-7</integer>"
                                 "<key>real</key><real>0.25</real>"
                                 "<key>text</key><string>Grüße &amp; more</string>"
                                 "<key>date</key><date>2026-03-01T14:05:09Z</date>"
                                 "<key>data</key><data>AAEC</data>"
                                 "<key>list</key><array><integer>1</integer><string>two</string></array>"
                                 "<key>nested</key><dict><key>inner</key><real>5</real></dict>"
                                 "</dict>");
    const std::optional<QVariant> parsed = PropertyList::parse(bytes);
    ASSERT_TRUE(parsed.has_value());
    // The explicit length of 3 keeps the zero byte at the start of the data. The inner real is
    // written as 5 but must still arrive as a double.
    const QVariantMap expected = {
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("integer"), qint64(42)},
        {QStringLiteral("negative"), qint64(-7)},
        {QStringLiteral("real"), 0.25},
        {QStringLiteral("text"), QStringLiteral("Grüße & more")},
        {QStringLiteral("date"), QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9), Qt::UTC)},
        {QStringLiteral("data"), QByteArray("\x00\x01\x02", 3)},
        {QStringLiteral("list"), QVariantList{qint64(1), QStringLiteral("two")}},
        {QStringLiteral("nested"), QVariantMap{{QStringLiteral("inner"), 5.0}}},
    };
    EXPECT_EQ(parsed->toMap(), expected);
    // QVariant's == converts between number types, so an int 42 would equal qint64(42). Comparing
    // type ids catches that, though only for the outer entries and not inside the list or the
    // nested dictionary.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        EXPECT_EQ(parsed->toMap().value(it.key()).typeId(), it.value().typeId()) << it.key().toStdString();
    }
}

TEST(PropertyListTest, ReadsOnlyFilesHoldingADictionary)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // An empty dictionary is still readable. Well-formed lists with an array or a text at the top
    // are refused just like broken ones, and so is a bare binary header.
    const std::vector<std::pair<QByteArray, bool>> cases = {
        {xml("<dict><key>a</key><integer>1</integer></dict>"), true},
        {xml("<dict/>"), true},
        {xml("<array><integer>1</integer></array>"), false},
        {xml("<string>text</string>"), false},
        {xml("<dict><key>a</key><integer>1</integer>"), false},
        {"not a property list", false},
        {"bplist00", false},
        {"", false},
    };
    int index = 0;
    for (const auto& [content, readable] : cases) {
        const QString path = folder.filePath(QStringLiteral("case%1.plist").arg(index++));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out the buffered content before the path is read again.
        file.close();
        EXPECT_EQ(PropertyList::readDictionary(path).has_value(), readable) << content.toStdString();
    }
    // A path that cannot be read as a file, missing or a folder, gives no value.
    EXPECT_FALSE(PropertyList::readDictionary(folder.filePath(QStringLiteral("missing.plist"))).has_value());
    EXPECT_FALSE(PropertyList::readDictionary(folder.path()).has_value());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
