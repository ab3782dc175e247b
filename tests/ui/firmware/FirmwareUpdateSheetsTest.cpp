/*
 * Drives the firmware update flow from the light settings window, against a simulated light that
 * records the requests it gets. An update starts at the update button with a shipped image, or at
 * a file chosen through Ctrl or "Force…", and passes through the confirmation sheet before
 * anything is sent. The sheet then goes from preparing to restarting and ends in success or
 * failure. Refusals appear as alerts, which the presenter records instead of a sheet being opened.
 * Time moves on through advanceUntil, so a test must call it before it judges what reached the
 * light or what did not.
 */
#include "ui/firmware/FirmwareUpdateSheets.h"
#include "devices/firmware/FirmwareUpdate.h"
#include "devices/firmware/FirmwareUpdater.h"
#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/accessoryinfo/BatteryInfo.h"
#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/support/LightRecords.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/RigFixture.h"
#include "tests/support/interfacerig/SettingsWindowRig.h"
#include "tests/support/ui/SheetsShownPresenter.h"
#include "ui/firmware/ConfirmUpdateViewController.h"
#include "ui/firmware/FirmwareUpdateDetailViewController.h"
#include "ui/firmware/FirmwareUpdateViewController.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;
using Step = FirmwareUpdateViewController::Step;

// The simulated light records requests by path; firmwareRequests relies on the three sharing one
// prefix.
const QString preparePath = QStringLiteral("/velbrin/firmware-update/prepare");
const QString dataPath = QStringLiteral("/velbrin/firmware-update/data");
const QString executePath = QStringLiteral("/velbrin/firmware-update/execute");

// Settings windows over simulated lights with the program's firmware update flow in place of the recording one.
class FirmwareUpdateSheetsTest : public RigFixture<SettingsWindowRig> {
protected:
    void SetUp() override { ASSERT_TRUE(m_files.isValid()); }

    // Has to run before named(), which puts in the name stored here. The short restart keeps the
    // wait in comeBack brief.
    LightDevice& bringUpLight()
    {
        LightDevice& light = *m_rig.lights().bringUpLights({"Vantor"}).first();
        simulated().setRestartDuration(20ms);
        m_lightName = light.name();
        return light;
    }

    SimulatedLight& simulated() const { return *m_rig.lights().simulations().first(); }
    // The text with the light's name in place of "<name>".
    QString named(QString text) const { return text.replace(QStringLiteral("<name>"), m_lightName); }

    // A newer build than the simulated light runs, for its board.
    quint16 newBuild() const { return static_cast<quint16>(simulated().product().firmwareBuildNumber + 7); }
    // An image made for this board suits the light; any other number makes it one for another kind
    // of light.
    quint16 boardType() const { return static_cast<quint16>(simulated().product().hardwareBoardType); }

    // Makes version 9.0.0 available as the image that comes with the program. The files chosen in
    // the tests are 3.0.1, so a confirmation text tells which of the two was taken. The bytes are
    // returned to be compared with what the light received.
    QByteArray shipImage(const LightDevice& light, qsizetype size)
    {
        const QByteArray bytes = TestFirmwareImage::make(size, {9, 0, 0}, newBuild(), boardType());
        m_rig.shipFirmware(light, bytes);
        return bytes;
    }

    // The file lies in the temporary folder, which is removed with the fixture.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_files.filePath(name);
        TestFirmwareImage::write(path, bytes);
        return path;
    }

    // The light's settings window, opened with Ctrl held so that its update button is offered, with the program's
    // flow behind the button.
    LightSettingsWindowController& showWindow(LightDevice& light)
    {
        return m_rig.showSettings(m_rig.settingsServices(m_presenter, m_sheets), light, true);
    }

    static QPushButton* updateButton(const LightSettingsWindowController& window)
    {
        return SettingsWindowRig::generalTab(window).widgets().updateFirmwareButton;
    }

    // The sheet is a child of its window, so null means that none was opened there.
    static FirmwareUpdateViewController* sheetOf(const LightSettingsWindowController& window)
    {
        return window.findChild<FirmwareUpdateViewController*>();
    }

    static QString textOf(const FirmwareUpdateViewController& sheet, Step step)
    {
        return sheet.stepView(step)->textLabel()->text();
    }

    static QPushButton* forceButton(const LightSettingsWindowController& window)
    {
        return SettingsWindowRig::generalTab(window).widgets().forceFirmwareUpdateButton;
    }

    // The file dialog open over the window; dialogs of earlier choices may wait for their deletion.
    static QFileDialog* openFileDialog(const LightSettingsWindowController& window)
    {
        for (QFileDialog* shown : window.findChildren<QFileDialog*>()) {
            if (shown->isVisible()) {
                return shown;
            }
        }
        return nullptr;
    }

    // Ctrl on the update button, then the file in the dialog that it opens.
    static void chooseFile(LightSettingsWindowController& window, const QString& path)
    {
        QTest::mouseClick(updateButton(window), Qt::LeftButton, Qt::ControlModifier);
        pickFile(window, path);
    }

    // The file in the dialog open over the window, opened as its button would.
    static void pickFile(LightSettingsWindowController& window, const QString& path)
    {
        QFileDialog* dialog = openFileDialog(window);
        ASSERT_NE(dialog, nullptr) << "no file dialog";
        // The application keeps the modifiers of the last input: the next click is without Ctrl.
        QTest::mouseClick(dialog, Qt::LeftButton);
        // The click that resets the modifiers must not have closed the dialog.
        EXPECT_TRUE(dialog->isVisible());
        dialog->selectFile(path);
        // Open, as its button would; QFileDialog keeps its override protected.
        static_cast<QDialog*>(dialog)->accept();
    }

    // Covers prepare, data and execute alike, so an empty list shows that no part of an update was
    // sent.
    QList<RecordedRequest> firmwareRequests() const
    {
        QList<RecordedRequest> requests;
        for (const RecordedRequest& request : simulated().requests()) {
            if (request.path.startsWith(QStringLiteral("/velbrin/firmware-update/"))) {
                requests.append(request);
            }
        }
        return requests;
    }

    // Offsets in the order received and with repeats, so a piece that was sent twice or skipped
    // would show.
    QStringList dataOffsets() const
    {
        QStringList offsets;
        for (const RecordedRequest& request : simulated().requestsTo("PUT", dataPath)) {
            offsets.append(QUrlQuery(request.query).queryItemValue(QStringLiteral("offset")));
        }
        return offsets;
    }

    // What the light's pinger sees once the light is back from its restart: it went away and came back, and the
    // light initialises afresh.
    void comeBack(LightDevice& light, const int& restarts)
    {
        // The counter is taken by reference because the light's restarted signal raises it while
        // time advances; a copy would stay at 0 and the wait would run out.
        ASSERT_TRUE(m_rig.lights().advanceUntil([&restarts] { return restarts > 0; })) << "the light did not restart";
        light.setReachable(false);
        light.setReachable(true);
    }

    // Declared before the sheets, which are constructed with it, and so destroyed after them.
    SheetsShownPresenter m_presenter;
    FirmwareUpdateSheets m_sheets{m_presenter};
    QTemporaryDir m_files;
    QString m_lightName;
};

TEST_F(FirmwareUpdateSheetsTest, UpdatesTheLightFromConfirmationToSuccess)
{
    LightDevice& light = bringUpLight();
    int restarts = 0;
    QObject::connect(&simulated(), &SimulatedLight::restarted, [&restarts] { ++restarts; });
    // Read before the update, because the light reports another version afterwards and the
    // confirmation names the old one.
    const QString running = light.currentAccessoryInfo()->firmwareDisplayVersion();
    const qsizetype size = 10000;
    const QByteArray image = shipImage(light, size);
    const int chunk = light.firmwareUpdateChunkSize();
    // Rounded up, so that a shorter last piece counts. With a chunk of 4096, for example, (10000 +
    // 4095) / 4096 gives 3 pieces, the last of 1808 bytes.
    const int pieces = static_cast<int>((size + chunk - 1) / chunk);
    // With three pieces or more, the bar's opening value of 2 differs from its end, so the checks
    // on the first and last value are distinct.
    ASSERT_GE(pieces, 3);
    LightSettingsWindowController& window = showWindow(light);

    updateButton(window)->click();
    FirmwareUpdateViewController* sheet = sheetOf(window);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->step(), Step::confirm);
    EXPECT_EQ(textOf(*sheet, Step::confirm),
              named(QStringLiteral("Firmware 9.0.0 (%1) is available for \"<name>\". You have %2.")
                        .arg(newBuild())
                        .arg(running)));
    EXPECT_TRUE(firmwareRequests().isEmpty()) << "sent before the user agreed";

    // Connected before the update begins, since the opening value is set early and would otherwise
    // be missed.
    QList<int> barValues;
    QObject::connect(sheet->progressBar(), &QProgressBar::valueChanged,
                     [&barValues](int value) { barValues.append(value); });
    sheet->confirmStep()->beginButton()->click();
    EXPECT_EQ(sheet->step(), Step::preparing);
    EXPECT_EQ(textOf(*sheet, Step::preparing),
              named(QStringLiteral("Please do not switch \"<name>\" off while the update is in progress.")));
    // The sheet gets here by itself, but it needs the light to come back before it can report
    // success, which is what comeBack plays.
    ASSERT_TRUE(m_rig.lights().advanceUntil([sheet] { return sheet->step() == Step::restarting; }));
    EXPECT_EQ(textOf(*sheet, Step::restarting),
              named(QStringLiteral("\"<name>\" is restarting and will be available soon.")));
    comeBack(light, restarts);
    ASSERT_TRUE(m_rig.lights().advanceUntil([sheet] { return sheet->step() == Step::success; }));

    const QString updated = light.currentAccessoryInfo()->firmwareDisplayVersion();
    // The version is what the light itself reports after initialising, so the new build number in
    // it shows that the image was really taken over.
    EXPECT_TRUE(updated.contains(QString::number(newBuild()))) << updated.toStdString();
    EXPECT_EQ(textOf(*sheet, Step::success),
              named(QStringLiteral("\"<name>\" was successfully updated to version ")) + updated);
    const QList<RecordedRequest> prepares = simulated().requestsTo("PUT", preparePath);
    ASSERT_EQ(prepares.size(), 1);
    EXPECT_EQ(prepares.first().body, QStringLiteral("{\"size\":%1}").arg(size).toUtf8());
    QStringList offsets;
    // Each piece starts where the one before ended: 0, 4096, 8192 for a chunk of 4096. Comparing
    // whole lists also checks the order and that no piece was repeated.
    for (int piece = 0; piece < pieces; ++piece) {
        offsets.append(QString::number(piece * chunk));
    }
    EXPECT_EQ(dataOffsets(), offsets);
    EXPECT_EQ(simulated().requestsTo("POST", executePath).size(), 1);
    // Put together again, the pieces must give the shipped bytes, including the end of the image
    // in the last piece.
    EXPECT_EQ(simulated().firmwareImage(), image);
    // The bar opens ahead, counts every piece the light took and ends full, never past its end.
    EXPECT_EQ(sheet->progressBar()->maximum(), pieces);
    // first() and last() need a list that is not empty, hence the assertion.
    ASSERT_FALSE(barValues.isEmpty());
    EXPECT_EQ(barValues.first(), 2);
    EXPECT_EQ(barValues.last(), pieces);
    EXPECT_TRUE(std::ranges::all_of(barValues, [pieces](int value) { return value <= pieces; }));

    // Done closes the sheet only.
    sheet->stepView(Step::success)->closeButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(window.isVisible());
}

// Runs two updates one after the other on the same light, so the second also shows that a failed
// update does not block the next.
TEST_F(FirmwareUpdateSheetsTest, AFailedUpdateShowsItsSheetClosesTheWindowAndLeavesTheLightUsable)
{
    LightDevice& light = bringUpLight();
    shipImage(light, 10000);
    const struct {
        const char* what;
        QString path;
        // One refusal of the prepare request is enough to fail. The data fault stays in force, so
        // sending a piece again fails as well.
        int times;
        // Differs between the cases, so that the second cannot pass on the brightness the first
        // one left.
        double brightness;
    } cases[] = {
        {"the light refuses the image", preparePath, 1, 30},
        {"the upload fails", dataPath, FaultScript::always, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        simulated().faults().add(RequestMatch::to("PUT", c.path), Fault::withStatus(500), c.times);
        LightSettingsWindowController& window = showWindow(light);
        updateButton(window)->click();
        FirmwareUpdateViewController* sheet = sheetOf(window);
        ASSERT_NE(sheet, nullptr);
        sheet->confirmStep()->beginButton()->click();
        ASSERT_TRUE(m_rig.lights().advanceUntil([sheet] { return sheet->step() == Step::failed; }));
        EXPECT_EQ(textOf(*sheet, Step::failed),
                  named(QStringLiteral("\"<name>\" failed to update firmware. Please "
                                       "restart the accessory and try to update again.")));
        // The updater must have let go of the failed update.
        EXPECT_EQ(FirmwareUpdater::forLight(light).firmwareUpdate(), nullptr);
        // A light that did not get the whole image must not be told to install it.
        EXPECT_TRUE(simulated().requestsTo("POST", executePath).isEmpty());

        // Closing the failed step closes the settings window the normal way; the light takes changes again.
        sheet->stepView(Step::failed)->closeButton()->click();
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_FALSE(window.isVisible());
        // Removes the lasting fault, and below the recorded requests, so that the next case starts
        // with its own fault and an empty record.
        simulated().faults().clear();
        light.setBrightness(c.brightness);
        EXPECT_TRUE(m_rig.lights().untilTheLightHas(0, "brightness", c.brightness));
        simulated().clearRequests();
    }
}

TEST_F(FirmwareUpdateSheetsTest, AChosenFileThatDoesNotSuitTheLightIsRefusedBeforeAnythingIsSent)
{
    LightDevice& light = bringUpLight();
    // Right in size and build; the board number alone makes it unsuitable.
    const QByteArray otherBoard = TestFirmwareImage::make(10000, {3, 0, 1}, newBuild(), boardType() + 1);
    // One byte over the limit, with the right build and board, so that the size alone is the
    // reason for the refusal.
    const QByteArray tooLarge =
        TestFirmwareImage::make(FirmwareUpdate::maximumImageSize + 1, {3, 0, 1}, newBuild(), boardType());
    const struct {
        QString file;
        QByteArray bytes;
        QString informativeText;
    } cases[] = {
        {QStringLiteral("large.bin"), tooLarge,
         QStringLiteral("\"large.bin\" is larger than any firmware image of the lights. Nothing was sent to "
                        "\"<name>\".")},
        {QStringLiteral("short.bin"), QByteArray(20, 'x'),
         QStringLiteral("\"short.bin\" is too short to be a firmware image. Nothing was sent to \"<name>\".")},
        {QStringLiteral("other.bin"), otherBoard,
         QStringLiteral("\"other.bin\" is firmware for another kind of light than \"<name>\". Nothing was sent.")},
    };
    LightSettingsWindowController& window = showWindow(light);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The presenter keeps the alerts of the earlier cases too, so each case counts from here
        // and looks at the last one.
        const qsizetype alertsBefore = m_presenter.recorded.alerts().size();
        chooseFile(window, writeFile(c.file, c.bytes));
        ASSERT_EQ(m_presenter.recorded.alerts().size(), alertsBefore + 1);
        const AlertPresenter::Alert& alert = m_presenter.recorded.alerts().last().alert;
        EXPECT_EQ(alert.messageText, QStringLiteral("The Firmware Cannot Be Installed"));
        EXPECT_EQ(alert.informativeText, named(c.informativeText));
        EXPECT_EQ(sheetOf(window), nullptr);
    }
    // The condition is never met, so this lets a full second pass. A request sent late would be
    // recorded by then; checking at once could miss it.
    m_rig.lights().advanceUntil([] { return false; }, 1s);
    EXPECT_TRUE(firmwareRequests().isEmpty());
    EXPECT_EQ(FirmwareUpdater::forLight(light).firmwareUpdate(), nullptr);
}

TEST_F(FirmwareUpdateSheetsTest, AChosenFileIsNamedInTheConfirmationAndCancelSendsNothing)
{
    LightDevice& light = bringUpLight();
    const QString running = light.currentAccessoryInfo()->firmwareDisplayVersion();
    LightSettingsWindowController& window = showWindow(light);
    // No image was shipped in this test: a chosen file needs none. Its version, 3.0.1, and build
    // are read from the image and appear in the text with the file's name.
    chooseFile(window, writeFile(QStringLiteral("chosen.bin"),
                                 TestFirmwareImage::make(10000, {3, 0, 1}, newBuild(), boardType())));
    FirmwareUpdateViewController* sheet = sheetOf(window);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(textOf(*sheet, Step::confirm),
              named(QStringLiteral("Firmware 3.0.1 (%1) from the file \"chosen.bin\" will be installed on \"<name>\". "
                                   "You have %2.")
                        .arg(newBuild())
                        .arg(running)));

    sheet->stepView(Step::confirm)->closeButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(window.isVisible());
    m_rig.lights().advanceUntil([] { return false; }, 1s);
    EXPECT_TRUE(firmwareRequests().isEmpty());
}

// A light that runs on its battery at 20 % is not updated, whichever way the image comes: the shipped one, or a file
// through "Force…" or Ctrl with the update button. The notice says so before any file is asked for, and nothing
// reaches the light. On its adapter, even at 5 %, the chosen file goes to the sheet.
TEST_F(FirmwareUpdateSheetsTest, ALowBatteryRefusesAChosenFileAsItRefusesTheShippedImage)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Halvo Vell"}).first();
    // This test brings up another light than bringUpLight does, so it stores the name for named()
    // itself.
    m_lightName = light.name();
    // Gives the plain update button an image to offer; without one it would report that no
    // firmware is available instead of the low battery.
    shipImage(light, 10000);
    // Changes both the simulated light and the program's record of it, so that the two agree if
    // the light is asked again. A power source of 2 stands for the battery here and 1 for the
    // adapter.
    const auto runOnBattery = [this, &light](int powerSource, int level) {
        Json battery = simulated().state(LightDocument::BatteryInfo);
        battery["powerSource"] = powerSource;
        battery["level"] = level;
        simulated().setState(LightDocument::BatteryInfo, battery);
        light.setBatteryInfo(BatteryInfo::fromJson(battery).take(), wholeRecordKey());
    };
    // 20 is the boundary: the refusal already holds at exactly this level.
    runOnBattery(2, 20);
    LightSettingsWindowController& window = showWindow(light);
    const struct {
        const char* way;
        std::function<void()> press;
    } ways[] = {
        {"the update button", [&window] { updateButton(window)->click(); }},
        {"Force\u2026", [&window] { forceButton(window)->click(); }},
        {"Ctrl with the update button",
         [&window] {
             QTest::mouseClick(updateButton(window), Qt::LeftButton, Qt::ControlModifier);
             // The application keeps the modifiers of the last input: the next click is without Ctrl.
             QTest::mouseClick(SettingsWindowRig::generalTab(window).widgets().availableFirmwareLabel, Qt::LeftButton);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const qsizetype alertsBefore = m_presenter.recorded.alerts().size();
        way.press();
        ASSERT_EQ(m_presenter.recorded.alerts().size(), alertsBefore + 1);
        const AlertPresenter::Alert& alert = m_presenter.recorded.alerts().last().alert;
        EXPECT_EQ(alert.messageText, QStringLiteral("Low Battery"));
        EXPECT_EQ(alert.informativeText,
                  named(QStringLiteral("Firmware cannot be updated when the battery level is below 20%. To continue, "
                                       "please connect \"<name>\" to a power source.")));
        // Neither a dialog nor a sheet may be open, so the notice came in place of the question
        // for a file.
        EXPECT_EQ(openFileDialog(window), nullptr);
        EXPECT_EQ(sheetOf(window), nullptr);
    }
    m_rig.lights().advanceUntil([] { return false; }, 1s);
    EXPECT_TRUE(firmwareRequests().isEmpty());
    EXPECT_EQ(FirmwareUpdater::forLight(light).firmwareUpdate(), nullptr);

    // The window is still the one opened on battery, so the power source is looked at when the
    // button is pressed. The level is even lower than before, which leaves the adapter as the
    // reason that the file is now accepted.
    runOnBattery(1, 5);
    forceButton(window)->click();
    pickFile(window, writeFile(QStringLiteral("adapter.bin"),
                               TestFirmwareImage::make(10000, {3, 0, 1}, newBuild(), boardType())));
    EXPECT_NE(sheetOf(window), nullptr);
}

// "Force…" is a button like any: a screen reader finds it by its name and can press it, and the keyboard reaches it
// from the update button and presses it; it asks for the file as Ctrl with the update button does.
TEST_F(FirmwareUpdateSheetsTest, ForceChoosesAFileFromTheKeyboardAndForAScreenReader)
{
    LightDevice& light = bringUpLight();
    LightSettingsWindowController& window = showWindow(light);
    QPushButton* force = forceButton(window);
    // The interface belongs to Qt's accessibility cache, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(force);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Update firmware from a file"));
    EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty());
    EXPECT_TRUE(accessible->state().focusable);
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Keyboard focus exists only in an active window; without the wait focusWidget() could be
    // null.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    updateButton(window)->setFocus();
    // Sent to whatever has the focus, so that the tab order decides where it goes and not the
    // test.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), force);
    // Space presses a focused push button, which opens the file dialog without a mouse.
    QTest::keyClick(force, Qt::Key_Space);
    pickFile(window, writeFile(QStringLiteral("keyboard.bin"),
                               TestFirmwareImage::make(10000, {3, 0, 1}, newBuild(), boardType())));
    FirmwareUpdateViewController* sheet = sheetOf(window);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(textOf(*sheet, Step::confirm).contains(QStringLiteral("\"keyboard.bin\"")));
    m_rig.lights().advanceUntil([] { return false; }, 1s);
    EXPECT_TRUE(firmwareRequests().isEmpty()) << "sent before the person agreed";
}

// Force's file dialog is titled as a window is, and opens in the home folder, never the program's working folder; then
// in the folder of the image last chosen.
TEST_F(FirmwareUpdateSheetsTest, ForcesFileDialogOpensInTheHomeFolderThenWhereTheLastImageWasChosen)
{
    ASSERT_NE(QDir::currentPath(), QDir::homePath()) << "the test cannot tell the two folders apart";
    LightDevice& light = bringUpLight();
    LightSettingsWindowController& window = showWindow(light);
    forceButton(window)->click();
    QFileDialog* first = openFileDialog(window);
    ASSERT_NE(first, nullptr) << "no file dialog";
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Select valid accessory firmware file."));
    EXPECT_EQ(first->directory().absolutePath(), QDir::homePath());
    // The file is written to the temporary folder, which is neither the home folder nor the
    // working folder, so the second dialog can show that it was remembered.
    first->selectFile(
        writeFile(QStringLiteral("chosen.bin"), TestFirmwareImage::make(10000, {3, 0, 1}, newBuild(), boardType())));
    // Open, as its button would; QFileDialog keeps its override protected.
    static_cast<QDialog*>(first)->accept();
    FirmwareUpdateViewController* sheet = sheetOf(window);
    ASSERT_NE(sheet, nullptr);
    // The update is called off here: choosing an image is enough for its folder to be remembered,
    // installing it is not needed.
    sheet->stepView(Step::confirm)->closeButton()->click();

    forceButton(window)->click();
    // The first dialog may still be waiting for its deletion; openFileDialog passes over it
    // because it is hidden.
    QFileDialog* second = openFileDialog(window);
    ASSERT_NE(second, nullptr) << "no file dialog";
    // Both sides go through QDir, so the paths are compared in the same form.
    EXPECT_EQ(second->directory().absolutePath(), QDir(m_files.path()).absolutePath());
}

// bringUpLight ships nothing, so the update button has no image to offer and must answer with an
// alert instead of a sheet.
TEST_F(FirmwareUpdateSheetsTest, WithoutAnImageForTheLightTheUserIsTold)
{
    LightDevice& light = bringUpLight();
    LightSettingsWindowController& window = showWindow(light);
    updateButton(window)->click();
    ASSERT_EQ(m_presenter.recorded.alerts().size(), 1);
    const AlertPresenter::Alert& alert = m_presenter.recorded.alerts().first().alert;
    EXPECT_EQ(alert.messageText, QStringLiteral("No Firmware Available"));
    // Only the light's name is looked for, so the rest of the wording may change without breaking
    // the test.
    EXPECT_TRUE(alert.informativeText.contains(named(QStringLiteral("\"<name>\""))))
        << alert.informativeText.toStdString();
    EXPECT_EQ(sheetOf(window), nullptr);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
