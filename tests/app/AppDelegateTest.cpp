#include "app/AppDelegate.h"
#include "devices/light/DeviceNotifications.h"
#include "devices/manager/DeviceManager.h"
#include "foundation/config/DefaultsKeys.h"
#include "foundation/config/ProgramConfiguration.h"
#include "foundation/config/PropertyList.h"
#include "platform/UserDefaults.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/services/TestDeviceServices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include <csignal>

namespace {
namespace LUMIDOCK_UNITY_ID {

class RegisterDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    UserDefaults& store() { return m_services.defaults.store(); }

    QTemporaryDir m_folder;
    TestDeviceServices m_services;
};

TEST_F(RegisterDefaultsTest, ShippedResourceRegistersEveryKey)
{
    AppDelegate::registerDefaultPreferences(store());

    const QVariantMap registered = store().registeredDefaults();
    const QString source =
        qEnvironmentVariable("LUMIDOCK_TEST_SOURCE_DIR") + QStringLiteral("/resources/Defaults.plist");
    EXPECT_EQ(registered, PropertyList::readDictionary(source));
    for (const DefaultsKeyEntry& entry : DefaultsKeys::table()) {
        EXPECT_TRUE(store().contains(entry.name)) << QString(entry.name).toStdString();
    }
    EXPECT_DOUBLE_EQ(store().doubleValue(QStringLiteral("pingTimeout")), 1.0);
}

struct BrokenCase {
    const char* name;
    // Nothing: the path does not exist. Otherwise the file's content.
    std::optional<QByteArray> content;
    bool isFolder;
};

class BrokenDefaultsTest : public RegisterDefaultsTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenDefaultsTest, EndsTheProgram)
{
    // The child re-runs this test alone instead of forking a process that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BrokenCase& c = GetParam();
    const QString path = m_folder.filePath(QStringLiteral("Defaults.plist"));
    if (c.isFolder) {
        ASSERT_TRUE(QDir().mkpath(path));
    } else if (c.content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*c.content);
    }
    EXPECT_DEATH(AppDelegate::registerDefaultPreferences(store(), path), "could not load default preferences");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDefaultsTest,
    ::testing::Values(BrokenCase{"Missing", std::nullopt, false}, BrokenCase{"Unreadable", std::nullopt, true},
                      BrokenCase{"Empty", QByteArray(), false},
                      BrokenCase{"NotAPropertyList", QByteArray("{\"debug\": false}"), false},
                      BrokenCase{"Truncated",
                                 QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                            "<key>debug</key><false/>"),
                                 false},
                      BrokenCase{"NotADictionary",
                                 QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><false/></array>"
                                            "</plist>"),
                                 false}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// A window that asks, while it handles a key, what the answer is then.
class AskingWindow final : public QWidget {
public:
    explicit AskingWindow(std::function<void()> ask) : m_ask(std::move(ask)) {}

protected:
    void keyPressEvent(QKeyEvent*) override { m_ask(); }

private:
    std::function<void()> m_ask;
};

// The application delegate's answers to the device manager, over the shipped defaults: the user default, inverted by
// Ctrl or Alt held with the input that makes the change. A change that comes with no input (a queued call, as a
// remote's request or a D-Bus message comes) follows the default, though the last key left Ctrl held: Ctrl+W and
// Ctrl+Q leave it so when their window closes before Ctrl is let go.
TEST_F(RegisterDefaultsTest, LinksControlsByTheUserDefaultInvertedByCtrlOrAltOfTheInputAndAlwaysAllowsPolling)
{
    AppDelegate::registerDefaultPreferences(store());
    const ProgramConfiguration configuration{};
    AppDelegate delegate({m_services.clock, m_services.notificationCenter, store(), configuration});
    DeviceManager manager(m_services.services);
    std::optional<bool> duringKey;
    AskingWindow window([&] { duringKey = delegate.shouldLinkAccessoryControls(manager); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const struct {
        bool linked;
        Qt::Key key;
        Qt::KeyboardModifier modifier;
        bool expected;
    } cases[] = {
        {false, Qt::Key_A, Qt::NoModifier, false},           {true, Qt::Key_A, Qt::NoModifier, true},
        {false, Qt::Key_Control, Qt::ControlModifier, true}, {true, Qt::Key_Control, Qt::ControlModifier, false},
        {false, Qt::Key_Alt, Qt::AltModifier, true},         {true, Qt::Key_Alt, Qt::AltModifier, false},
        {true, Qt::Key_Shift, Qt::ShiftModifier, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "linked " << c.linked << ", modifier " << c.modifier);
        store().setValue(QStringLiteral("LinkAccessoryControls"), c.linked);
        duringKey.reset();
        QTest::keyPress(&window, c.key, c.modifier);
        EXPECT_EQ(duringKey, std::optional<bool>(c.expected)) << "with the key";

        // The key is not let go here: its release went to another window.
        EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::KeyboardModifiers(c.modifier));
        std::optional<bool> withoutInput;
        QMetaObject::invokeMethod(
            &window, [&] { withoutInput = delegate.shouldLinkAccessoryControls(manager); }, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
        EXPECT_EQ(withoutInput, std::optional<bool>(c.linked)) << "with no input";
        EXPECT_TRUE(delegate.canPollDevices(manager));
        QTest::keyRelease(&window, c.key, Qt::NoModifier);
    }
}

// A window that may refuse to close, as the settings window does when its question about an unactivated scene is
// answered Cancel; with a field that shows whether keys still arrive.
class RefusingWindow final : public QWidget {
public:
    RefusingWindow()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
    }

    bool refuses = true;
    QLineEdit* field = new QLineEdit;

protected:
    void closeEvent(QCloseEvent* event) override { event->setAccepted(!refuses); }
};

// The program's end as the event loop sees it: a quit that a window refuses leaves the loop running, the window open
// and its keys arriving; the next quit (once the window agrees) or a termination signal then ends the loop, with
// status 0. Without an end the loop runs on until the guard ends it with status 1.
TEST_F(RegisterDefaultsTest, AQuitAWindowRefusesLeavesTheProgramRunningAndTheNextQuitOrSignalEndsIt)
{
    AppDelegate::registerDefaultPreferences(store());
    const ProgramConfiguration configuration{};
    // As the program runs: the loop ends only when the program ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "then SIGTERM" : "then Quit again");
        AppDelegate delegate({m_services.clock, m_services.notificationCenter, store(), configuration});
        RefusingWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        bool stayed = false;
        QString typed;
        QTimer::singleShot(0, &delegate, [&] {
            delegate.quit();
            stayed = window.isVisible();
            QTest::keyClicks(window.field, QStringLiteral("on"));
            typed = window.field->text();
            if (bySignal) {
                ::raise(SIGTERM);
            } else {
                window.refuses = false;
                delegate.quit();
            }
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(std::chrono::seconds(10));
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(typed, QStringLiteral("on"));
        // A signal ends the program whatever its windows say.
        EXPECT_EQ(window.isVisible(), bySignal);
    }
    QApplication::setQuitOnLastWindowClosed(true);
}

class DeviceSettingsObserverTest : public DeviceManagerFixture {};

// Only a light with a remote records the illuminance its remote measured; the others, and a notification without a
// light, change nothing.
TEST_F(DeviceSettingsObserverTest, RecordsTheMeasuredIlluminanceOfLightsWithARemote)
{
    SimulatedLight& withRemote = m_rig.simulate(QStringLiteral("Vantor Rix"), QStringLiteral("SN-RIX"));
    SimulatedLight& strano =
        m_rig.simulate(QStringLiteral("Strano"), QStringLiteral("SN-STRANO"), QStringLiteral("127.0.0.2"));
    LightDevice* rix = LightRig::addLight(m_rig.manager(), withRemote, QStringLiteral("Rix"));
    LightDevice* ambient = LightRig::addLight(m_rig.manager(), strano, QStringLiteral("Strano"));
    ASSERT_TRUE(m_rig.untilListed(m_rig.manager(), 2));
    const auto notify = [](LightDevice* light) {
        AppDelegate::deviceSettingsChanged(
            {QString(DeviceNotifications::deviceSettingsChanged), light,
             light != nullptr ? QVariantMap{{DeviceNotifications::deviceKey, QVariant::fromValue(light)}}
                              : QVariantMap()});
    };

    notify(ambient);
    notify(nullptr);
    UserDefaults& store = m_rig.services().defaults.store();
    EXPECT_FALSE(store.contains(QStringLiteral("lastMeasuredLuxValue_SN-STRANO")));
    notify(rix);
    EXPECT_EQ(store.integerValue(QStringLiteral("lastMeasuredLuxValue_SN-RIX")), 320);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
