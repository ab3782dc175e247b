#include "devices/firmware/FirmwareUpdate.h"
#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString baseURL = QStringLiteral("http://127.0.0.1:9123");
const QString noDataToSend = QStringLiteral("buildRequests(baseURL:) no data to send");

class FirmwareUpdateTest : public testing::Test {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(name);
        TestFirmwareImage::write(path, bytes);
        return path;
    }

    std::unique_ptr<FirmwareUpdate> loadImage(const QByteArray& image, int chunkSize)
    {
        FirmwareUpdate::Loaded loaded = FirmwareUpdate::load(writeFile(QStringLiteral("image.bin"), image), chunkSize);
        EXPECT_TRUE(loaded) << loaded.error().toStdString();
        return loaded.take();
    }

    QTemporaryDir m_folder;
};

// Version peeking ------------------------------------------------------------------------------------------------

struct PeekCase {
    const char* name;
    QByteArray file;
    std::optional<QString> version;
    quint16 build;
};

QByteArray withVersionBytes(qsizetype size, const QByteArray& versionBytes)
{
    QByteArray file(size, '\x5A');
    file.replace(FirmwareUpdate::versionOffset, versionBytes.size(), versionBytes);
    return file.first(size);
}

TEST_F(FirmwareUpdateTest, PeeksTheVersionAndBuildAtByte46)
{
    const QByteArray bytes("\x01\x00\x00\x00\x0C\x00\xD5\x00", 8);
    const std::vector<PeekCase> cases = {
        {"little-endian parts", withVersionBytes(100, bytes), QStringLiteral("1.0.12"), 213},
        {"exactly long enough", withVersionBytes(54, bytes), QStringLiteral("1.0.12"), 213},
        {"largest values", withVersionBytes(60, QByteArray(8, '\xFF')), QStringLiteral("65535.65535.65535"), 65535},
        {"high bytes count", withVersionBytes(60, QByteArray("\x00\x01\x02\x01\x10\x27\x34\x12", 8)),
         QStringLiteral("256.258.10000"), 0x1234},
        {"one byte short of the build", withVersionBytes(53, bytes), std::nullopt, 0},
        {"ends before byte 46", QByteArray(40, '\x01'), std::nullopt, 0},
        {"empty", QByteArray(), std::nullopt, 0},
    };
    for (const PeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FirmwareVersionInfo> peeked =
            FirmwareUpdate::peekVersion(writeFile(QStringLiteral("peek.bin"), c.file));
        ASSERT_EQ(peeked.has_value(), c.version.has_value());
        if (peeked) {
            EXPECT_EQ(peeked->version, *c.version);
            EXPECT_EQ(peeked->build, c.build);
        }
    }
}

TEST_F(FirmwareUpdateTest, PeekingAMissingFileGivesNothingAndLogs)
{
    LogCapture capture;
    EXPECT_FALSE(FirmwareUpdate::peekVersion(m_folder.filePath(QStringLiteral("missing.bin"))));
    EXPECT_EQ(capture.count(QStringLiteral("peekVersion(from:) could not open firmware file handle")), 1);
}

TEST_F(FirmwareUpdateTest, ALoadedImageCarriesItsOwnHeaderAndFileName)
{
    const std::unique_ptr<FirmwareUpdate> update =
        loadImage(TestFirmwareImage::make(1000, {1, 0, 12}, 213, 0x1234), 4096);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->size(), 1000);
    EXPECT_EQ(update->data(), TestFirmwareImage::make(1000, {1, 0, 12}, 213, 0x1234));
    EXPECT_EQ(update->currentOffset(), 0);
    EXPECT_EQ(update->displayVersion(), QStringLiteral("1.0.12 (213)"));
    EXPECT_EQ(update->boardType(), 0x1234);
    EXPECT_EQ(update->fileName(), QStringLiteral("image.bin"));
}

// Request building -------------------------------------------------------------------------------------------------

struct BuildCase {
    qsizetype size;
    int chunkSize;
    QList<qint64> offsets;
    QList<qsizetype> sizes;
    bool logsNoData;
};

TEST_F(FirmwareUpdateTest, BuildsOneDataRequestPerPieceWithItsOffset)
{
    const std::vector<BuildCase> cases = {
        {10000, 4096, {0, 4096, 8192}, {4096, 4096, 1808}, false},
        {8192, 4096, {0, 4096}, {4096, 4096}, true},
        {1000, 4096, {0}, {1000}, false},
        {4097, 4096, {0, 4096}, {4096, 1}, false},
        {20000, 8192, {0, 8192, 16384}, {8192, 8192, 3616}, false},
        {16384, 8192, {0, 8192}, {8192, 8192}, true},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes in pieces of " << c.chunkSize);
        const QByteArray image = TestFirmwareImage::make(c.size, {2, 1, 0}, 300);
        const std::unique_ptr<FirmwareUpdate> update = loadImage(image, c.chunkSize);
        ASSERT_TRUE(update);
        LogCapture capture;

        const QList<std::shared_ptr<DeviceRequest>> requests = update->buildRequests(baseURL);

        ASSERT_EQ(requests.size(), c.offsets.size());
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const DeviceRequest& request = *requests[i];
            EXPECT_EQ(request.method(), RequestMethod::put);
            EXPECT_EQ(request.url().toString(),
                      baseURL + QStringLiteral("/velbrin/firmware-update/data?offset=%1").arg(c.offsets[i]));
            EXPECT_EQ(request.requestUrl(), RequestUrl::firmwareUpdateData);
            ASSERT_TRUE(request.data());
            EXPECT_EQ(*request.data(), image.mid(c.offsets[i], c.sizes[i]));
        }
        // What is left is the last, shorter piece, at the offset it went to.
        const bool shortLast = c.size % c.chunkSize != 0;
        EXPECT_EQ(update->data().size(), shortLast ? c.sizes.last() : 0);
        EXPECT_EQ(update->currentOffset(), c.offsets.last() + (shortLast ? 0 : c.chunkSize));
        EXPECT_EQ(capture.count(noDataToSend), c.logsNoData ? 1 : 0);
    }
}

TEST_F(FirmwareUpdateTest, ABaseURLThatFormsNoURLGivesNoRequests)
{
    const std::unique_ptr<FirmwareUpdate> update = loadImage(TestFirmwareImage::make(10000, {1, 0, 0}, 1), 4096);
    ASSERT_TRUE(update);
    LogCapture capture;
    EXPECT_TRUE(update->buildRequests(QStringLiteral("http://[::1")).isEmpty());
    EXPECT_EQ(capture.count(noDataToSend), 1);
}

// Image checks ---------------------------------------------------------------------------------------------------

TEST_F(FirmwareUpdateTest, RefusesFilesThatCannotBeImagesBeforeSendingAnything)
{
    const QString emptyFile = writeFile(QStringLiteral("empty.bin"), {});
    const QString shortFile = writeFile(QStringLiteral("short.bin"), QByteArray(53, '\x01'));
    const QString hugeFile = writeFile(QStringLiteral("huge.bin"), {});
    QFile huge(hugeFile);
    ASSERT_TRUE(huge.resize(FirmwareUpdate::maximumImageSize + 1));
    // A file name with placeholders of its own must not take the numbers' places in the message.
    const QString percentFile = writeFile(QStringLiteral("%2%1.bin"), {});
    ASSERT_TRUE(QFile(percentFile).resize(FirmwareUpdate::maximumImageSize + 1));
    struct Case {
        const char* name;
        QString path;
        FirmwareImageProblem problem;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"missing", m_folder.filePath(QStringLiteral("missing.bin")), FirmwareImageProblem::unreadable,
         QStringLiteral("does not exist")},
        {"folder", m_folder.path(), FirmwareImageProblem::unreadable, QStringLiteral("is not a regular file")},
        {"device", QStringLiteral("/dev/zero"), FirmwareImageProblem::unreadable,
         QStringLiteral("is not a regular file")},
        {"empty", emptyFile, FirmwareImageProblem::tooShort,
         QStringLiteral("is too short to carry its version (0 bytes, at least 54)")},
        {"no room for the build", shortFile, FirmwareImageProblem::tooShort,
         QStringLiteral("is too short to carry its version (53 bytes")},
        {"over the size cap", hugeFile, FirmwareImageProblem::tooLarge,
         QStringLiteral("is too large (4194305 bytes, at most 4194304)")},
        {"placeholders in the name", percentFile, FirmwareImageProblem::tooLarge,
         QStringLiteral("%2%1.bin is too large (4194305 bytes, at most 4194304)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        const FirmwareUpdate::Loaded loaded = FirmwareUpdate::load(c.path, 4096);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(loaded.problem(), c.problem);
        EXPECT_TRUE(loaded.error().contains(c.reason)) << loaded.error().toStdString();
        EXPECT_TRUE(loaded.error().contains(c.path)) << loaded.error().toStdString();
        EXPECT_EQ(capture.count(QStringLiteral("init(fileURL:chunkSize:) Error ") + loaded.error()), 1);
    }
}

TEST_F(FirmwareUpdateTest, TakesImagesUpToTheSizeCap)
{
    const QByteArray smallest = TestFirmwareImage::make(FirmwareUpdate::minimumImageSize, {0, 0, 1}, 2);
    EXPECT_TRUE(loadImage(smallest, 4096));
    // The largest image: a version header, then zeros up to the cap.
    const QString largest = writeFile(QStringLiteral("largest.bin"), smallest);
    ASSERT_TRUE(QFile(largest).resize(FirmwareUpdate::maximumImageSize));
    FirmwareUpdate::Loaded update = FirmwareUpdate::load(largest, 8192);
    ASSERT_TRUE(update) << update.error().toStdString();
    EXPECT_EQ(update->buildRequests(baseURL).size(), FirmwareUpdate::maximumImageSize / 8192);
}

// Shipped images -------------------------------------------------------------------------------------------------

TEST_F(FirmwareUpdateTest, FindsShippedImagesInTheFirmwareFolderBesideTheProgram)
{
    const QString path = TestFirmwareImage::shippedFolder() + QStringLiteral("/Firmware_UpdateTest.bin");
    TestFirmwareImage::write(path, TestFirmwareImage::make(5000, {1, 2, 3}, 456));

    EXPECT_EQ(FirmwareUpdate::fileURL(QStringLiteral("Firmware_UpdateTest")), path);
    const std::unique_ptr<FirmwareUpdate> shipped =
        FirmwareUpdate::loadShipped(QStringLiteral("Firmware_UpdateTest"), 4096);
    ASSERT_TRUE(shipped);
    EXPECT_EQ(shipped->displayVersion(), QStringLiteral("1.2.3 (456)"));
    EXPECT_EQ(shipped->chunkSize(), 4096);
}

// Shipping no image for a product is how the program ships without the maker's images: said once a product, as
// information, however often the lights ask.
TEST_F(FirmwareUpdateTest, AClassWithoutAShippedImageFindsNone)
{
    for (const QString& name : {QStringLiteral("Firmware_NotShipped"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        LogCapture capture;
        EXPECT_FALSE(FirmwareUpdate::fileURL(name));
        EXPECT_FALSE(FirmwareUpdate::loadShipped(name, 4096));
        const QString line =
            QStringLiteral("fileURL(from:) could not find file %1.bin in application bundle").arg(name);
        EXPECT_EQ(capture.count(line), 1);
        const std::vector<LogCapture::Line> lines = capture.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().level, LogLevel::Info);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
