// A light's firmware update as a person runs it: the program ships newer firmware than the simulated light runs; the
// update starts from the light's settings window, with the shipped image or a file the person chooses (or from the
// row's cover on a light whose firmware is critically old), the person confirms it in the sheet, the image goes to the
// light, the light restarts with it, and the sheet reports the new version, which the light then runs.

#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/e2e/DesktopEndToEndTest.h"
#include "tests/support/accessibility/AccessibleRole.h"
#include "tests/support/lightsim/RecordedRequest.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Several pieces, so that the bar has something to count.
constexpr qsizetype imageSize = 64 * 1024;
constexpr std::array<quint16, 3> shippedVersion{9, 0, 0};
constexpr quint16 shippedBuild = 900;

const QString lightName = QStringLiteral("Desk Light");
const QString preparePath = QStringLiteral("/velbrin/firmware-update/prepare");
const QString executePath = QStringLiteral("/velbrin/firmware-update/execute");

// Echo requests answered within this time; the second in a row without a reply makes the light unreachable.
constexpr double pingTimeout = 0.4;
constexpr int pingThreshold = 2;
// A restarting light answers nothing, not even echo requests, for this long: longer than the program holds its
// pinger after the execute request (4 s) plus the pings that make the light unreachable, with room for a slow
// machine. Only a light that went away and came back is initialised afresh and reports its new build.
constexpr auto restartTime = 12s;
// From the confirmation to the success step: the upload, the restart, and the initialisation after it.
constexpr auto updateLimit = restartTime + EndToEndTimes::programTimeout;

struct UpdatedLight {
    QString product;
    // The name of its class's firmware image, its board type, and the title of its settings window.
    QString firmwareFile;
    quint16 boardType;
    QString settingsTitle;
};

const UpdatedLight vantor{QStringLiteral("Vantor"), QStringLiteral("Firmware_Vantor"), 53,
                          QStringLiteral("Vantor Settings")};
// Its builds below 211 need the shipped firmware urgently: its row is covered by a notice with the update button.
const UpdatedLight tavo{QStringLiteral("Vantor Tavo"), QStringLiteral("Firmware_Vantor_Tavo"), 210,
                        QStringLiteral("Vantor Tavo Settings")};
constexpr int criticalBuild = 200;

class FirmwareEndToEndTest : public DesktopEndToEndTest {
protected:
    // The light added and the program started with its image; the row of the light shows. A running build gives the
    // light an older firmware than its own.
    void startWith(const UpdatedLight& light, std::optional<int> runningBuild = std::nullopt)
    {
        m_image = TestFirmwareImage::make(imageSize, shippedVersion, shippedBuild, light.boardType);
        ASSERT_NO_FATAL_FAILURE(installProgramShipping({{light.firmwareFile, m_image}}));
        ASSERT_NO_FATAL_FAILURE(addLight(light.product, lightName));
        if (runningBuild) {
            Json info = simulated(0).state(LightDocument::AccessoryInfo);
            info["firmwareBuildNumber"] = *runningBuild;
            simulated(0).setState(LightDocument::AccessoryInfo, info);
        }
        // A restart as a real light's: silent on every protocol, until it is back with the new image.
        simulated(0).setRestartDuration(restartTime);
        QObject::connect(&simulated(0), &SimulatedLight::requestReceived, &simulated(0),
                         [this](const RecordedRequest& request) {
                             if (request.method == "POST" && request.path == executePath) {
                                 m_echoChanges.append(m_network.setAnswersEcho(m_numbers.at(0), false));
                             }
                         });
        QObject::connect(&simulated(0), &SimulatedLight::restarted, &simulated(0),
                         [this] { m_echoChanges.append(m_network.setAnswersEcho(m_numbers.at(0), true)); });
        ASSERT_NO_FATAL_FAILURE(startProgram({{QStringLiteral("pingTimeout"), pingTimeout},
                                              {QStringLiteral("pingTimeoutInARowThreshold"), pingThreshold}},
                                             m_shippingProgram));
        ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
        ASSERT_TRUE(m_program->waitFor({AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(lightName)}))
            << "no row for the light; the program wrote:\n"
            << m_program->output().toStdString();
    }

    // Presses the control through its accessible action, without waiting for what it opens: a modal window or sheet
    // runs until it is closed.
    void press(const AccessibilityClient::Query& control) const
    {
        const std::optional<AccessibleObject> found = m_program->waitFor(control);
        ASSERT_TRUE(found) << "no " << control.name.value_or(QString()).toStdString() << "; the program wrote:\n"
                           << m_program->output().toStdString();
        ASSERT_TRUE(found->startAction(QStringLiteral("Press")));
    }

    // From the sheet's confirmation to its success step; then the light runs the image the program shipped, and its
    // settings no longer offer an update. The image is the shipped one, or the file of that name the person chose.
    void confirmAndSucceed(const UpdatedLight& light, const std::optional<QString>& chosenFile = std::nullopt)
    {
        const QString running =
            QStringLiteral("%1 (%2)").arg(QString::fromStdString(info().value("firmwareVersion", std::string())),
                                          QString::number(info().value("firmwareBuildNumber", 0)));
        const QString shipped = QStringLiteral("9.0.0 (%1)").arg(shippedBuild);
        const QString confirmation =
            chosenFile
                ? QStringLiteral("Firmware %1 from the file \"%2\" will be installed on \"%3\". You have %4.")
                      .arg(shipped, *chosenFile, lightName, running)
                : QStringLiteral("Firmware %1 is available for \"%2\". You have %3.").arg(shipped, lightName, running);
        ASSERT_TRUE(m_program->waitFor({std::nullopt, confirmation})) << "no confirmation; the program wrote:\n"
                                                                      << m_program->output().toStdString();
        EXPECT_TRUE(simulated(0).requestsTo("PUT", preparePath).isEmpty()) << "sent before the person agreed";

        ASSERT_NO_FATAL_FAILURE(press({AccessibleRole::PushButton, QStringLiteral("Update")}));
        const AccessibilityClient::Query success{
            std::nullopt, QStringLiteral("\"%1\" was successfully updated to version %2").arg(lightName, shipped)};
        ASSERT_TRUE(waitUntil([&] { return m_program->find(success).has_value(); }, updateLimit))
            << "no success; the light runs " << info().dump() << "; the program wrote:\n"
            << m_program->output().toStdString();
        EXPECT_EQ(m_echoChanges, QList<bool>({true, true})) << "the light's echo answers did not follow its restart";

        EXPECT_EQ(simulated(0).requestsTo("PUT", preparePath).size(), 1);
        EXPECT_EQ(simulated(0).requestsTo("PUT", QStringLiteral("/velbrin/firmware-update/data")).size(),
                  simulated(0).firmwarePieces().size());
        EXPECT_EQ(simulated(0).requestsTo("POST", executePath).size(), 1);
        EXPECT_TRUE(simulated(0).firmwareImage() == m_image) << "the light took another image";
        EXPECT_EQ(info().value("firmwareVersion", std::string()), "9.0.0");
        EXPECT_EQ(info().value("firmwareBuildNumber", 0), shippedBuild);

        // Done closes the sheet only; the window no longer offers an update.
        ASSERT_NO_FATAL_FAILURE(press({AccessibleRole::PushButton, QStringLiteral("Done")}));
        EXPECT_TRUE(m_program->waitUntilGone(success));
        EXPECT_TRUE(m_program->find({std::nullopt, light.settingsTitle}))
            << "the settings window closed with the sheet";
        EXPECT_FALSE(m_program->find({AccessibleRole::PushButton, QStringLiteral("Update firmware")}));
    }

    Json info() const { return simulated(0).state(LightDocument::AccessoryInfo); }

    QByteArray m_image;
    // Whether each change of the light's echo answers took.
    QList<bool> m_echoChanges;
};

TEST_P(FirmwareEndToEndTest, UpdatesTheLightFromItsSettingsWindow)
{
    ASSERT_NO_FATAL_FAILURE(startWith(vantor));
    ASSERT_NO_FATAL_FAILURE(press({AccessibleRole::PushButton, QStringLiteral("Settings of %1").arg(lightName)}));
    ASSERT_TRUE(m_program->waitFor({std::nullopt, vantor.settingsTitle})) << "no settings window; the program wrote:\n"
                                                                          << m_program->output().toStdString();
    ASSERT_NO_FATAL_FAILURE(press({AccessibleRole::PushButton, QStringLiteral("Update firmware")}));
    confirmAndSucceed(vantor);
}

// An image file the person has, chosen with "Force…" beside the update button: reached and pressed as a screen reader
// does, the file named in the dialog it opens, then confirmed in the sheet like the shipped image.
TEST_P(FirmwareEndToEndTest, UpdatesTheLightFromAChosenFile)
{
    ASSERT_NO_FATAL_FAILURE(startWith(vantor));
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString chosen = files.filePath(QStringLiteral("chosen.bin"));
    TestFirmwareImage::write(chosen, m_image);
    ASSERT_NO_FATAL_FAILURE(press({AccessibleRole::PushButton, QStringLiteral("Settings of %1").arg(lightName)}));
    ASSERT_TRUE(m_program->waitFor({std::nullopt, vantor.settingsTitle})) << "no settings window; the program wrote:\n"
                                                                          << m_program->output().toStdString();
    ASSERT_NO_FATAL_FAILURE(press({AccessibleRole::PushButton, QStringLiteral("Update firmware from a file")}));
    const std::optional<AccessibleObject> dialog =
        m_program->waitFor({std::nullopt, QStringLiteral("Select valid accessory firmware file.")});
    ASSERT_TRUE(dialog) << "no file dialog; the program wrote:\n" << m_program->output().toStdString();
    // The file named in the dialog's field, as a screen reader fills it in; Return opens it.
    const std::optional<AccessibleObject> fileName = titledControl(*dialog, QStringLiteral("File name:"));
    ASSERT_TRUE(fileName) << "no file name field in " << dialog->describe().toStdString();
    ASSERT_TRUE(fileName->grabFocus());
    ASSERT_TRUE(m_program->waitForFocus({std::nullopt, fileName->name()}));
    ASSERT_TRUE(fileName->setText(chosen));
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Return")));
    confirmAndSucceed(vantor, QStringLiteral("chosen.bin"));
}

// The cover's button opens the light's settings window, which brings up the sheet by itself.
TEST_P(FirmwareEndToEndTest, TheRowsCriticalUpdateCoverStartsTheUpdate)
{
    ASSERT_NO_FATAL_FAILURE(startWith(tavo, criticalBuild));
    ASSERT_NO_FATAL_FAILURE(
        press({AccessibleRole::PushButton, QStringLiteral("Update firmware of %1").arg(lightName)}));
    confirmAndSucceed(tavo);
}

INSTANTIATE_TEST_SUITE_P(Desktops, FirmwareEndToEndTest, ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
