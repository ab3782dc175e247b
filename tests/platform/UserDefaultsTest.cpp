#include "platform/UserDefaults.h"
#include "tests/platform/VariantHelpers.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A store over a file in a temporary folder, its save delay on a clock the test moves. reopen() reads the file back as
// the next launch would: under a new name, because QSettings shares what it has cached of a file among the objects of
// one process.
class UserDefaultsTest : public ::testing::Test {
protected:
    UserDefaultsTest() : defaults(std::make_unique<UserDefaults>(path(), clock)) {}

    QString path() const { return folder.filePath(QStringLiteral("Lumidock%1.conf").arg(generation)); }

    void reopen(const QVariantMap& registered = {})
    {
        defaults->sync();
        const QString written = path();
        ++generation;
        ASSERT_TRUE(!QFile::exists(written) || QFile::copy(written, path()));
        defaults = std::make_unique<UserDefaults>(path(), clock);
        defaults->registerDefaults(registered);
    }

    ManualClock clock;
    QTemporaryDir folder;
    int generation = 0;
    std::unique_ptr<UserDefaults> defaults;
};

TEST_F(UserDefaultsTest, UserValuesLieOverRegisteredDefaults)
{
    defaults->registerDefaults(
        {{QStringLiteral("devicesUpdateTimerInterval"), 0.25}, {QStringLiteral("LinkAccessoryControls"), false}});
    defaults->registerDefaults(
        {{QStringLiteral("httpRequestTimeout"), 5}, {QStringLiteral("LinkAccessoryControls"), true}});

    EXPECT_EQ(defaults->doubleValue(QStringLiteral("devicesUpdateTimerInterval")), 0.25);
    EXPECT_TRUE(defaults->boolValue(QStringLiteral("LinkAccessoryControls")));
    EXPECT_EQ(defaults->registeredDefaults().size(), 3);

    defaults->setValue(QStringLiteral("httpRequestTimeout"), 9);
    defaults->setValue(QStringLiteral("unregistered"), QStringLiteral("x"));
    EXPECT_EQ(defaults->integerValue(QStringLiteral("httpRequestTimeout")), 9);
    EXPECT_TRUE(defaults->contains(QStringLiteral("unregistered")));
    EXPECT_TRUE(defaults->contains(QStringLiteral("devicesUpdateTimerInterval")));
    EXPECT_FALSE(defaults->contains(QStringLiteral("missing")));
    EXPECT_FALSE(defaults->value(QStringLiteral("missing")).isValid());

    // Removing the user's value, or storing nothing, lets the registered default show through again.
    defaults->removeValue(QStringLiteral("httpRequestTimeout"));
    EXPECT_EQ(defaults->integerValue(QStringLiteral("httpRequestTimeout")), 5);
    defaults->setValue(QStringLiteral("httpRequestTimeout"), 9);
    defaults->setValue(QStringLiteral("httpRequestTimeout"), QVariant());
    EXPECT_EQ(defaults->integerValue(QStringLiteral("httpRequestTimeout")), 5);
}

struct TypedRead {
    const char* what;
    QVariant stored;
    double asDouble;
    qint64 asInteger;
    bool asBool;
    QString asString;
};

class UserDefaultsTypedReadTest : public UserDefaultsTest, public ::testing::WithParamInterface<TypedRead> {};

// Every conversion holds both for the value just set and for the value read back from the file, where numbers and
// Booleans have become text.
TEST_P(UserDefaultsTypedReadTest, ConvertsBeforeAndAfterReload)
{
    const TypedRead& row = GetParam();
    const QString key = QStringLiteral("key");
    if (row.stored.isValid()) {
        defaults->setValue(key, row.stored);
    }
    for (const char* moment : {"set", "reloaded"}) {
        SCOPED_TRACE(moment);
        EXPECT_EQ(defaults->doubleValue(key), row.asDouble);
        EXPECT_EQ(defaults->integerValue(key), row.asInteger);
        EXPECT_EQ(defaults->boolValue(key), row.asBool);
        EXPECT_EQ(defaults->stringValue(key), row.asString);
        reopen();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, UserDefaultsTypedReadTest,
    ::testing::Values(TypedRead{"double", 3.9, 3.9, 3, true, QStringLiteral("3.9")},
                      TypedRead{"negative", -2.5, -2.5, -2, true, QStringLiteral("-2.5")},
                      TypedRead{"integer", 7, 7.0, 7, true, QStringLiteral("7")},
                      TypedRead{"zero", 0, 0.0, 0, false, QStringLiteral("0")},
                      TypedRead{"true", true, 1.0, 1, true, QStringLiteral("true")},
                      TypedRead{"false", false, 0.0, 0, false, QStringLiteral("false")},
                      TypedRead{"yes", QStringLiteral("YES"), 0.0, 0, true, QStringLiteral("YES")},
                      TypedRead{"numeric text", QStringLiteral("1.5"), 1.5, 1, true, QStringLiteral("1.5")},
                      TypedRead{"padded text", QStringLiteral(" 12 "), 12.0, 12, true, QStringLiteral(" 12 ")},
                      TypedRead{"text", QStringLiteral("abc"), 0.0, 0, false, QStringLiteral("abc")},
                      TypedRead{"huge", 1e300, 1e300, std::numeric_limits<qint64>::max(), true,
                                QStringLiteral("1e+300")},
                      TypedRead{"list", QStringList{QStringLiteral("a"), QStringLiteral("b")}, 0.0, 0, false, {}},
                      TypedRead{"map", QVariantMap{{QStringLiteral("a"), 1}}, 0.0, 0, false, {}},
                      TypedRead{"missing", QVariant(), 0.0, 0, false, {}}),
    [](const ::testing::TestParamInfo<TypedRead>& info) {
        return QString::fromLatin1(info.param.what).replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
    });

TEST_F(UserDefaultsTest, ListsAndDictionariesSurviveReload)
{
    const QVariantMap scene{{QStringLiteral("id"), 3}, {QStringLiteral("name"), QStringLiteral("Sunrise, warm")}};
    const struct {
        const char* key;
        QStringList list;
    } lists[] = {
        {"HiddenDeviceIdentifiers", {QStringLiteral("SN1"), QStringLiteral("SN,2")}},
        {"one", {QStringLiteral("only")}},
        {"none", {}},
    };
    for (const auto& row : lists) {
        defaults->setValue(QString::fromLatin1(row.key), row.list);
    }
    defaults->setValue(QStringLiteral("CustomDeviceNames"),
                       QVariantMap{{QStringLiteral("SN1"), QStringLiteral("Desk")}, {QStringLiteral("nested"), scene}});
    defaults->setValue(QStringLiteral("favoriteScenes_SN1"), QVariantList{scene});
    defaults->setValue(QStringLiteral("favoriteScenes_SN2"), QVariantList{scene, scene});

    // Read back unregistered, and registered as the program's table registers lists of texts.
    QVariantMap textLists;
    for (const auto& row : lists) {
        textLists.insert(QString::fromLatin1(row.key), QVariantList());
    }
    for (const QVariantMap& registered : {QVariantMap(), textLists}) {
        SCOPED_TRACE(registered.isEmpty() ? "unregistered" : "registered");
        reopen(registered);
        for (const auto& row : lists) {
            SCOPED_TRACE(row.key);
            EXPECT_EQ(defaults->stringList(QString::fromLatin1(row.key)), row.list);
        }
    }
    const QVariantMap names = defaults->dictionary(QStringLiteral("CustomDeviceNames"));
    EXPECT_EQ(names.value(QStringLiteral("SN1")), QStringLiteral("Desk"));
    EXPECT_EQ(names.value(QStringLiteral("nested")).toMap(), scene);
    EXPECT_EQ(defaults->value(QStringLiteral("favoriteScenes_SN1")).toList(), QVariantList{scene});
    EXPECT_EQ(defaults->value(QStringLiteral("favoriteScenes_SN2")).toList(), variants({scene, scene}));
}

TEST_F(UserDefaultsTest, ReloadedValuesTakeTheRegisteredType)
{
    const QVariantMap registered{
        {QStringLiteral("int"), 5},
        {QStringLiteral("double"), 0.5},
        {QStringLiteral("bool"), false},
        {QStringLiteral("list"), QStringList{QStringLiteral("x"), QStringLiteral("y")}},
        {QStringLiteral("emptied"), QStringList{QStringLiteral("x")}},
        {QStringLiteral("text"), QStringLiteral("default")},
    };
    const QVariantMap stored{
        {QStringLiteral("int"), 7},
        {QStringLiteral("double"), 2.25},
        {QStringLiteral("bool"), true},
        {QStringLiteral("list"), QStringList{QStringLiteral("one")}},
        {QStringLiteral("emptied"), QStringList{}},
        {QStringLiteral("text"), QStringLiteral("12")},
    };
    defaults->registerDefaults(registered);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        defaults->setValue(it.key(), it.value());
    }
    reopen(registered);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QVariant read = defaults->value(it.key());
        EXPECT_EQ(read.metaType(), registered.value(it.key()).metaType());
        EXPECT_EQ(read, it.value());
    }
}

TEST_F(UserDefaultsTest, ChangesAreSignalledPerKey)
{
    QSignalSpy changed(defaults.get(), &UserDefaults::valueChanged);
    defaults->setValue(QStringLiteral("a"), 1);
    defaults->removeValue(QStringLiteral("a"));
    defaults->setValue(QStringLiteral("b"), QVariant());
    defaults->registerDefaults({{QStringLiteral("c"), 1}});
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed.at(0).at(0), QStringLiteral("a"));
    EXPECT_EQ(changed.at(1).at(0), QStringLiteral("a"));
    EXPECT_EQ(changed.at(2).at(0), QStringLiteral("b"));
}

// Lights that store a name or a place in a list as they come, many a second, must not make every one of those
// changes a rewrite of the whole file: the changes of a burst reach the file together, after it.
TEST_F(UserDefaultsTest, ABurstOfChangesIsSavedOnceAfterIt)
{
    const QString file = folder.filePath(QStringLiteral("Burst.conf"));
    const auto written = [&file] {
        QFile saved(file);
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    };
    {
        UserDefaults store(file, clock);
        for (int change = 0; change < 20; ++change) {
            store.setValue(QStringLiteral("Name%1").arg(change), change);
            // Each turn of the event loop is where the settings object would save.
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(written().contains("Name0")) << "saved before the burst was over";
        EXPECT_EQ(store.integerValue(QStringLiteral("Name19")), 19);
        clock.advance(UserDefaults::saveDelay - std::chrono::milliseconds(1));
        QCoreApplication::processEvents();
        EXPECT_FALSE(written().contains("Name0")) << "saved before the delay was over";
        clock.advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(written().contains("Name19=19"));
        EXPECT_TRUE(written().contains("Name0=0"));

        // And a change that is still held back goes out when the store ends.
        store.setValue(QStringLiteral("Last"), true);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(written().contains("Last=true"));
}

// QSettings guards every save with "<file>.lock", which names its holder. A run that ended between making that lock
// and naming itself in it (a crash in the middle of a save) left it empty; the next run's store must not wait for it.
TEST_F(UserDefaultsTest, AnEmptySaveLockThatNobodyHoldsIsClearedBeforeTheFirstSave)
{
    const QString file = folder.filePath(QStringLiteral("Crashed.conf"));
    QFile left(file + QStringLiteral(".lock"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    // Left by the run before, a minute ago.
    ASSERT_TRUE(left.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    left.close();

    UserDefaults store(file, clock);
    // Checked before the save: with the lock still there, the save would wait until Qt calls it stale by its age.
    ASSERT_FALSE(QFile::exists(left.fileName()));
    store.setValue(QStringLiteral("LinkAccessoryControls"), true);
    store.sync();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("LinkAccessoryControls=true"));
}

// A live process's lock is left alone: the one that is making its lock right now (empty and not yet file-locked in
// the first instant, then file-locked before it is named), and the one that holds it.
TEST_F(UserDefaultsTest, ASaveLockThatALiveProcessHoldsStays)
{
    const QString file = folder.filePath(QStringLiteral("Shared.conf"));
    const QString lockPath = file + QStringLiteral(".lock");
    {
        SCOPED_TRACE("just made");
        const int maker = ::open(QFile::encodeName(lockPath).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
        ASSERT_GE(maker, 0);
        const UserDefaults store(file, clock);
        EXPECT_TRUE(QFile::exists(lockPath));
        ::close(maker);
        QFile::remove(lockPath);
    }
    {
        SCOPED_TRACE("file-locked, not yet named");
        const int maker = ::open(QFile::encodeName(lockPath).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        ASSERT_GE(maker, 0);
        ASSERT_EQ(::flock(maker, LOCK_EX | LOCK_NB), 0);
        // However old: a maker held up before naming itself still holds its lock.
        const timespec minuteAgo[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
        ASSERT_EQ(::futimens(maker, minuteAgo), 0);
        const UserDefaults store(file, clock);
        EXPECT_TRUE(QFile::exists(lockPath));
        ::close(maker);
        QFile::remove(lockPath);
    }
    {
        SCOPED_TRACE("held");
        QLockFile holder(lockPath);
        ASSERT_TRUE(holder.tryLock(0));
        const UserDefaults store(file, clock);
        EXPECT_TRUE(QFile::exists(lockPath));
        EXPECT_TRUE(holder.isLocked());
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
