// A StatusNotifierItem host that starts after the program, or while it asks for one, on a private session bus with a
// watcher of the test's own. (An X11 tray that starts later is driven through the real program on a test desktop.)

#include "app/TrayWatcher.h"
#include "app/StatusItem.h"
#include "app/StatusItemTray.h"
#include "tests/support/LogCapture.h"
#include "tests/support/dbus/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Generous: the peer is a real daemon on a shared build machine.
constexpr int trayBusWaitMs = 10000;

// The watcher's side of the protocol that the program reads: whether a host registered, and the signal when one
// does.
class FakeStatusNotifierWatcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)

public:
    bool isHostRegistered() const { return m_hostRegistered; }

public slots:
    void registerHost()
    {
        m_hostRegistered = true;
        emit StatusNotifierHostRegistered();
    }

    void unregisterHost()
    {
        m_hostRegistered = false;
        emit StatusNotifierHostUnregistered();
    }

signals:
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    bool m_hostRegistered = false;
};

class TrayStatusItem final : public StatusItem {
public:
    QRect geometry() const override { return {}; }
    void setContextMenu(QMenu*) override {}
    void show() override {}
    void hide() override {}
    void setUpdateBadge(bool) override {}
};

// The watcher answers from a thread of its own: the program's first question blocks the thread that asks.
class TrayWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.isRunning());
        m_program = m_bus.connect(QStringLiteral("program"));
        m_thread.start();
    }

    void TearDown() override
    {
        if (m_watcher) {
            stopWatcher();
        }
        m_thread.quit();
        m_thread.wait();
    }

    // The watcher appears on the bus, with a host registered already or not; registered from its own thread, where
    // the bus hands it its calls.
    void startWatcher(bool withHost)
    {
        m_watcher = new FakeStatusNotifierWatcher;
        if (withHost) {
            m_watcher->registerHost();
        }
        m_watcher->moveToThread(&m_thread);
        m_peer = m_bus.connect(QStringLiteral("watcher%1").arg(++m_peers));
        bool registered = false;
        QMetaObject::invokeMethod(
            m_watcher,
            [this, &registered] {
                registered =
                    m_peer.registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher,
                                          QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals) &&
                    m_peer.registerService(TrayWatcher::statusNotifierWatcherService);
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(registered);
    }

    void stopWatcher()
    {
        QMetaObject::invokeMethod(
            m_watcher,
            [this] {
                m_peer.unregisterService(TrayWatcher::statusNotifierWatcherService);
                m_peer.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
                delete m_watcher;
            },
            Qt::BlockingQueuedConnection);
        m_watcher = nullptr;
    }

    // Makes a status item while a tray exists, counting those it made.
    StatusItemTray::Factory statusItems(int& made)
    {
        return [this, &made]() -> std::unique_ptr<StatusItem> {
            if (!TrayWatcher::isTrayAvailable(m_program)) {
                return nullptr;
            }
            ++made;
            return std::make_unique<TrayStatusItem>();
        };
    }

    PrivateBus m_bus;
    QDBusConnection m_program{QString()};
    QDBusConnection m_peer{QString()};
    int m_peers = 0;
    QThread m_thread;
    FakeStatusNotifierWatcher* m_watcher = nullptr;
};

// In the program's order: watching first, then the question, then whatever the desktop does.
TEST_F(TrayWatcherTest, AHostThatStartsLaterIsTold)
{
    for (const bool withHost : {true, false}) {
        SCOPED_TRACE(withHost ? "the watcher starts with its host" : "the host registers after the watcher");
        TrayWatcher watcher(m_program);
        QSignalSpy appeared(&watcher, &TrayWatcher::trayAppeared);
        EXPECT_FALSE(TrayWatcher::isTrayAvailable(m_program)) << "no tray yet";

        ASSERT_NO_FATAL_FAILURE(startWatcher(withHost));
        if (!withHost) {
            EXPECT_FALSE(TrayWatcher::isTrayAvailable(m_program)) << "a watcher without a host is no tray";
            QMetaObject::invokeMethod(m_watcher, &FakeStatusNotifierWatcher::registerHost);
        }
        ASSERT_TRUE(appeared.count() > 0 || appeared.wait(trayBusWaitMs));
        EXPECT_TRUE(TrayWatcher::isTrayAvailable(m_program));
        stopWatcher();
    }
}

// A panel and the program start together at login: the panel's watcher and host register just after the program
// found no tray. The status item goes into that tray all the same; a tray that is there at once takes it at once.
TEST_F(TrayWatcherTest, ATrayThatAppearsWhileTheProgramAsksGetsTheStatusItem)
{
    for (const bool trayFirst : {false, true}) {
        SCOPED_TRACE(trayFirst ? "the tray is there before the program asks" : "the tray registers as it asks");
        if (trayFirst) {
            ASSERT_NO_FATAL_FAILURE(startWatcher(true));
        }
        int asked = 0;
        const auto make = [&]() -> std::unique_ptr<StatusItem> {
            ++asked;
            if (TrayWatcher::isTrayAvailable(m_program)) {
                return std::make_unique<TrayStatusItem>();
            }
            startWatcher(true);
            return nullptr;
        };
        std::unique_ptr<StatusItem> placed;
        StatusItemTray tray(m_program, make, [&](std::unique_ptr<StatusItem> item) { placed = std::move(item); });
        EXPECT_EQ(placed != nullptr, trayFirst) << "placed at once";
        EXPECT_EQ(tray.isPlaced(), trayFirst);

        ASSERT_TRUE(QTest::qWaitFor([&] { return placed != nullptr; }, trayBusWaitMs)) << "the tray never got it";
        EXPECT_EQ(asked, trayFirst ? 1 : 2);
        EXPECT_TRUE(tray.isPlaced());
        stopWatcher();
    }
}

// A tray may announce itself twice in a row (its host registers twice, or the watcher appears and its host registers):
// the status item is made once.
TEST_F(TrayWatcherTest, ATrayAnnouncedTwiceGetsOneStatusItem)
{
    ASSERT_NO_FATAL_FAILURE(startWatcher(false));
    const LogCapture logs;
    int made = 0;
    std::unique_ptr<StatusItem> placed;
    StatusItemTray tray(m_program, statusItems(made),
                        [&](std::unique_ptr<StatusItem> item) { placed = std::move(item); });
    ASSERT_EQ(placed, nullptr);

    QMetaObject::invokeMethod(m_watcher, &FakeStatusNotifierWatcher::registerHost);
    QMetaObject::invokeMethod(m_watcher, &FakeStatusNotifierWatcher::registerHost);
    ASSERT_TRUE(QTest::qWaitFor([&] { return placed != nullptr; }, trayBusWaitMs)) << "the tray never got it";
    // The second announcement, queued behind the first (unless the watcher, let go, has gone before it came).
    static_cast<void>(
        QTest::qWaitFor([&] { return logs.count(QStringLiteral("a tray appeared")) == 2; }, trayBusWaitMs));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(made, 1);
}

// The panel ends (its watcher leaves the bus) or only its host does: the status item is taken out, and a tray that
// comes back gets a new one.
TEST_F(TrayWatcherTest, ATrayThatGoesTakesTheStatusItemAndOneThatComesBackGetsANewOne)
{
    for (const bool watcherLeaves : {true, false}) {
        SCOPED_TRACE(watcherLeaves ? "the watcher leaves the bus" : "the host unregisters");
        ASSERT_NO_FATAL_FAILURE(startWatcher(true));
        int made = 0;
        std::unique_ptr<StatusItem> placed;
        int placements = 0;
        StatusItemTray tray(m_program, statusItems(made), [&](std::unique_ptr<StatusItem> item) {
            ++placements;
            placed = std::move(item);
        });
        ASSERT_NE(placed, nullptr);

        if (watcherLeaves) {
            stopWatcher();
        } else {
            QMetaObject::invokeMethod(m_watcher, &FakeStatusNotifierWatcher::unregisterHost);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return placed == nullptr; }, trayBusWaitMs)) << "the item stayed";
        EXPECT_FALSE(tray.isPlaced());
        EXPECT_EQ(placements, 2);

        if (watcherLeaves) {
            ASSERT_NO_FATAL_FAILURE(startWatcher(true));
        } else {
            QMetaObject::invokeMethod(m_watcher, &FakeStatusNotifierWatcher::registerHost);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return placed != nullptr; }, trayBusWaitMs)) << "the tray never got it";
        EXPECT_EQ(made, 2);
        stopWatcher();
    }
}

#include "TrayWatcherTest.moc"

} // namespace LUMIDOCK_UNITY_ID
} // namespace
