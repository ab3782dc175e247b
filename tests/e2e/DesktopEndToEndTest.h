#pragma once

#include "foundation/json/JsonCoding.h"
#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/e2e/DesktopProgram.h"
#include "tests/e2e/EndToEndTimes.h"
#include "tests/support/desktop/DesktopSession.h"
#include "tests/support/desktop/TrayHost.h"
#include "tests/support/netns/LightNetwork.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

enum class DesktopKind { MainWindow, Tray };

// The cases that drive the real program as a screen-reader user drives it: on a desktop of the test's own (Xvfb,
// openbox, a private session bus and the AT-SPI accessibility bus), with simulated lights announced through the
// private avahi-daemon (tests/support/netns/with-private-avahi.sh). Each case runs twice: with the main window (no
// tray), and with an X11 tray host, where the lights are in the popover that a click on the tray icon opens. A case
// adds its lights, then starts the program.
class DesktopEndToEndTest : public ::testing::TestWithParam<DesktopKind> {
public:
    static std::string desktopName(const ::testing::TestParamInfo<DesktopKind>& info)
    {
        return info.param == DesktopKind::Tray ? "Tray" : "MainWindow";
    }

protected:
    static void SetUpTestSuite() { startSuiteDesktop(DesktopSession::screenSize); }

    // Starts the desktop that the suite's cases share, on a screen of the size: a suite that needs another screen
    // calls it from a SetUpTestSuite() of its own.
    static void startSuiteDesktop(QSize screen)
    {
        if (!qEnvironmentVariableIsSet("LUMIDOCK_PRIVATE_AVAHI")) {
            return;
        }
        s_desktop = new DesktopSession(screen);
        s_desktop->start();
    }

    static void TearDownTestSuite()
    {
        delete s_desktop;
        s_desktop = nullptr;
    }

    // A case whose desktop cannot run is skipped; the fixture's own preparation follows once the desktop runs.
    void SetUp() final
    {
        startDesktop();
        if (!IsSkipped() && !HasFatalFailure()) {
            setUpCase();
        }
    }

    // What a fixture prepares for each of its cases on the running desktop (its lights, its peers, the program).
    virtual void setUpCase() {}

    void TearDown() override
    {
        if (m_program && !HasFatalFailure()) {
            EXPECT_TRUE(m_program->process().isRunning()) << "the program ended; it wrote:\n"
                                                          << m_program->output().toStdString();
        }
    }

    void startDesktop()
    {
        if (!qEnvironmentVariableIsSet("LUMIDOCK_PRIVATE_AVAHI")) {
            GTEST_SKIP()
                << "needs a private avahi-daemon: run as root through tests/support/netns/with-private-avahi.sh "
                   "(CTest: test_accessibility_end_to_end_private_daemon)";
        }
        if (s_desktop->isUnavailable()) {
            GTEST_SKIP() << "no desktop for the program: " << s_desktop->errorString().toStdString();
        }
        ASSERT_TRUE(s_desktop->isRunning()) << s_desktop->errorString().toStdString();
        if (GetParam() == DesktopKind::Tray) {
            m_tray = std::make_unique<TrayHost>(*s_desktop);
            ASSERT_TRUE(m_tray->start()) << m_tray->errorString().toStdString();
        }
    }

    // A simulated light of the product, with the name its user gave it; simulated(index) in the order added.
    void addLight(const QString& product, const QString& name)
    {
        const int number = s_nextNumber++;
        ASSERT_TRUE(m_network.add({.number = number, .product = product})) << m_network.errorString().toStdString();
        Json info = m_network.light(number).state(LightDocument::AccessoryInfo);
        info["displayName"] = JsonCoding::toStdString(name);
        m_network.light(number).setState(LightDocument::AccessoryInfo, info);
        m_numbers.append(number);
    }

    SimulatedLight& simulated(int index) const { return m_network.light(m_numbers.at(index)); }

    // Starts the program once every light added is announced, with the preferences in its settings file; the program
    // is the one built beside the tests unless another path to it is given.
    void startProgram(const QVariantMap& preferences = {}, const QString& program = LumidockProcess::programPath())
    {
        ASSERT_NO_FATAL_FAILURE(prepareProgram(program));
        ASSERT_TRUE(m_program->start(preferences)) << m_program->errorString().toStdString();
    }

    // Makes the program, not yet started, once every light added is announced: a case that gives the program an
    // environment value or a file in its home first starts it itself.
    void prepareProgram(const QString& program = LumidockProcess::programPath())
    {
        if (!m_numbers.isEmpty()) {
            ASSERT_TRUE(m_network.waitUntilAnnounced(EndToEndTimes::announceTimeout))
                << m_network.errorString().toStdString();
        }
        m_program = std::make_unique<DesktopProgram>(*s_desktop, m_tray.get(), program);
    }

    // The program looks for its shipped firmware beside itself: a link to it in a folder of the case's own, with the
    // images (by class file name, without ".bin"), ships them without touching the build that other tests run. Start
    // it with startProgram(preferences, m_shippingProgram).
    void installProgramShipping(const QMap<QString, QByteArray>& images)
    {
        m_shippingFolder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_shippingFolder->isValid());
        m_shippingProgram = m_shippingFolder->filePath(QStringLiteral("lumidock"));
        const QString built = LumidockProcess::programPath();
        const bool linked =
            ::link(QFile::encodeName(built).constData(), QFile::encodeName(m_shippingProgram).constData()) == 0;
        ASSERT_TRUE(linked || QFile::copy(built, m_shippingProgram)) << "cannot place " << built.toStdString();
        for (auto image = images.cbegin(); image != images.cend(); ++image) {
            TestFirmwareImage::write(m_shippingFolder->filePath(QStringLiteral("firmware/%1.bin").arg(image.key())),
                                     image.value());
        }
    }

    // The control a title names in the window, found as a screen reader finds it: the title's label is the label for
    // it (whatever the control's own name: a pop-up's is its current item).
    static std::optional<AccessibleObject> titledControl(const AccessibleObject& window, const QString& title)
    {
        for (const AccessibleObject& object : AccessibilityClient::findAll(window, {std::nullopt, title})) {
            for (const AccessibleObject& control : object.related(AccessibleRelation::LabelFor)) {
                if (control.hasState(AccessibleState::Focusable)) {
                    return control;
                }
            }
        }
        return std::nullopt;
    }

    static inline DesktopSession* s_desktop = nullptr;
    // Each case's lights have addresses of their own: the daemon never mixes one case's records with the next's.
    static inline int s_nextNumber = 2;

    std::unique_ptr<TrayHost> m_tray;
    LightNetwork m_network;
    QList<int> m_numbers;
    std::unique_ptr<DesktopProgram> m_program;
    std::unique_ptr<QTemporaryDir> m_shippingFolder;
    QString m_shippingProgram;
};
