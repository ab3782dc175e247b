/*
 * Tests one device row widget against lights built in memory. Each test gives a light its records,
 * hands the light to a row through setObjectValue, and then works from one of two sides: it
 * changes the light and reads the widgets, or operates the widgets and reads the light.
 * Notifications, settings requests and alerts are recorded by the shared fixture, so a test starts
 * recording before the action it checks. The checks follow each action directly, without waiting
 * for an event loop, so the row has to react within the call.
 */
#include "foundation/accessoryinfo/PowerInfo.h"
#include "tests/support/LightRecords.h"
#include "tests/support/ui/WidgetInput.h"
#include "tests/ui/devicerow/DeviceRowFixture.h"
#include "tests/ui/presentation/RecordsForTests.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/devicerow/ActionImageView.h"
#include "ui/devicerow/DeviceRowDisplay.h"
#include "ui/devicerow/DeviceRowMenu.h"
#include "ui/devicerow/DeviceRowOverlays.h"
#include "ui/devicerow/FirmwareUpdateOverlayView.h"
#include "ui/devicerow/RowNameEditor.h"
#include "ui/kit/InterfaceNotifications.h"
#include "ui/kit/ViewHelpers.h"
#include "ui/progress/ProgressOverlayViewController.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/ColorTemperatureSlider.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Adds lights in known states to the fixture, along with helpers that list the row's controls.
// Comparing enabledControls with controls is how the tests tell a covered row from a free one, as
// both walk the same widget tree.
class VantorTableCellViewTest : public DeviceRowFixture {
protected:
    // A strip playing a colour, with Wi-Fi, as it is after its first replies.
    std::unique_ptr<LightDevice> makeStrip(const QString& serial = QStringLiteral("STRIP-1"),
                                           const QString& name = QStringLiteral("Shelf Strip"))
    {
        auto strip = makeLight(DeviceType::Code57, name);
        // 200 is the firmware build. It is too old for scenes on this light; tests that need them
        // raise it to 230.
        giveAccessoryInfo(*strip, serial, 200);
        // After the flag that picks colour instead of white come brightness 50, temperature 200,
        // hue 120 and saturation 100. The step button test counts from exactly these numbers, so
        // changing one here means changing its expected results.
        giveValues(*strip, false, 50, 200, 120, 100);
        strip->setWifiInfo(wifiRecord(Json{{"rssi", -30}}), wholeRecordKey());
        return strip;
    }

    // Every control of the row that the user can operate, overlays included.
    static QList<QWidget*> controls(const VantorTableCellView& row)
    {
        QList<QWidget*> found;
        // The search covers all descendants, so the button of a firmware notice is found too while
        // the notice exists. Counts taken with and without the notice therefore differ.
        for (QWidget* widget : ViewHelpers::allSubviews<QWidget>(row)) {
            if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<TooltipSlider*>(widget) ||
                qobject_cast<LumidockColorPicker*>(widget)) {
                found.append(widget);
            }
        }
        return found;
    }

    // The controls that are enabled as the user meets them (their own state and their ancestors').
    static QList<QWidget*> enabledControls(const VantorTableCellView& row)
    {
        QList<QWidget*> enabled;
        for (QWidget* control : controls(row)) {
            // Qt reports a child of a disabled widget as disabled, so no walk up the parents is
            // needed.
            if (control->isEnabled()) {
                enabled.append(control);
            }
        }
        return enabled;
    }

    // A row of the popover's width showing the light, in an active window, as a user meets it.
    std::unique_ptr<VantorTableCellView> showRowOf(LightDevice& light)
    {
        auto row = makeRow();
        // The width is set before any drag, because the tests derive mouse positions from the
        // sliders' widths.
        row->resize(360, row->height());
        row->setObjectValue(&light);
        // An ASSERT macro can't be used here, as it returns without a value. A failure is recorded
        // and the test goes on with the row.
        EXPECT_TRUE(WidgetInput::showActive(*row));
        return row;
    }

    // Posts an upload report with no sender, so user info is the only place where the row can find
    // the light. A null device leaves the key out altogether, which gives a report that names no
    // light.
    void postUpload(const QString& name, LightDevice* device)
    {
        QVariantMap userInfo;
        if (device != nullptr) {
            userInfo.insert(QStringLiteral("device"), QVariant::fromValue(device));
        }
        m_rig.services().notificationCenter.post(name, nullptr, userInfo);
    }

    // A light whose build lies below the critical one, with a newer image shipping for it.
    std::unique_ptr<LightDevice> makeLightNeedingFirmware()
    {
        // The offered build, 300, must be above the 200 that the light runs, and the offer is in
        // place before a row gets the light and decides on its notice.
        offerFirmware(300);
        auto tavo = makeLight(DeviceType::Code210, QStringLiteral("Tavo"));
        giveValues(*tavo, true);
        giveAccessoryInfo(*tavo, QStringLiteral("TAVO-1"), 200);
        return tavo;
    }

    // Replaces the reader for the whole rig: it ignores its argument and gives the same answer for
    // every light in the test. The build is narrowed to 16 bits, so it must stay within 0 to
    // 65535.
    void offerFirmware(int build)
    {
        // The build is captured by value because the reader is called long after this function has
        // returned.
        m_rig.services().services.firmwareVersionReader = [build](const QString&) {
            return std::optional<FirmwareVersionInfo>(FirmwareVersionInfo{QStringLiteral("2.0.0"), quint16(build)});
        };
    }
};

TEST_F(VantorTableCellViewTest, GettingALightRunsEveryObservationAtOnce)
{
    const auto strip = makeStrip();
    const auto row = makeRow();
    // The spy exists before the light is set, so it may already hold signals from that step. It is
    // cleared before the part that counts them.
    QSignalSpy scenes(row.get(), &VantorTableCellView::showScenesChanged);
    row->setObjectValue(strip.get());
    const DeviceRowWidgets& w = row->widgets();

    EXPECT_EQ(row->lightDevice(), strip.get());
    EXPECT_EQ(w.nameLabel->text(), QStringLiteral("Shelf Strip"));
    EXPECT_EQ(w.colorPicker->deviceIdentifier(), QStringLiteral("STRIP-1"));
    // The light keeps its hue in degrees and QColor in 0 to 1, so 120 becomes 0.333. Brightness is
    // converted likewise, from 50 percent to a slider value of 0.5.
    EXPECT_NEAR(w.colorPicker->color().hsvHueF(), 120.0 / 360.0, 0.01);
    EXPECT_NEAR(w.brightnessSlider->doubleValue(), 0.5, 1e-9);
    EXPECT_TRUE(w.powerButton->isChecked());
    EXPECT_EQ(w.powerButton->toolTip(), QStringLiteral("Switch Strano off"));
    // Status icons with an image show; the others leave no gap.
    EXPECT_TRUE(w.wifiSignalStrengthImageView->isVisibleTo(row.get()));
    EXPECT_FALSE(w.wifiSignalStrengthImageView->pixmap().isNull());
    EXPECT_FALSE(w.batteryImageView->isVisibleTo(row.get()));
    EXPECT_FALSE(w.usbConnectionImageView->isVisibleTo(row.get()));
    EXPECT_FALSE(w.connectedRemoteControlImageView->isVisibleTo(row.get()));
    EXPECT_EQ(row->overlays().firmwareUpdateOverlay(), nullptr);

    // Later changes, also of records replaced whole, reach the row.
    workingValues(*strip).setHue(240);
    EXPECT_NEAR(w.colorPicker->color().hsvHueF(), 240.0 / 360.0, 0.01);
    workingValues(*strip).setBrightness(80);
    EXPECT_NEAR(w.brightnessSlider->doubleValue(), 0.8, 1e-9);
    // A null record takes the Wi-Fi information away, and the icon must go with it instead of
    // keeping its last image.
    strip->setWifiInfo(nullptr, wholeRecordKey());
    EXPECT_FALSE(w.wifiSignalStrengthImageView->isVisibleTo(row.get()));
    workingValues(*strip).setLightIsOn(false);
    EXPECT_FALSE(w.powerButton->isChecked());
    EXPECT_EQ(w.powerButton->toolTip(), QStringLiteral("Switch Strano on"));

    // A newer build brings scene support: the row grows by the favourites strip.
    scenes.clear();
    workingAccessoryInfo(*strip).setFirmwareBuildNumber(230);
    // The count covers the build change alone, from 200 to 230, and must be one: a second signal
    // would mean the row had announced the same change twice.
    EXPECT_EQ(scenes.size(), 1);
    EXPECT_TRUE(row->showScenes());
    EXPECT_EQ(row->height(), DeviceRowDisplay::stripWithScenesRowHeight);
}

TEST_F(VantorTableCellViewTest, AnotherLightEndsTheObservationsOfTheFirst)
{
    const auto first = makeStrip(QStringLiteral("STRIP-1"), QStringLiteral("First"));
    const auto second = makeLight(DeviceType::Code53, QStringLiteral("Second"));
    giveValues(*second, true, 30, 300);
    const auto row = makeRow();
    // The first light is replaced without a null in between, so setting the second must itself end
    // what was observed on the first.
    row->setObjectValue(first.get());
    row->setObjectValue(second.get());
    const DeviceRowWidgets& w = row->widgets();
    EXPECT_EQ(row->height(), DeviceRowDisplay::whiteRowHeight);
    EXPECT_EQ(w.nameLabel->text(), QStringLiteral("Second"));
    // A white light without accessory info clears the picker's light.
    EXPECT_EQ(w.colorPicker->deviceIdentifier(), std::nullopt);
    EXPECT_FALSE(w.wifiSignalStrengthImageView->isVisibleTo(row.get()));

    workingValues(*first).setBrightness(90);
    first->setName(QStringLiteral("Renamed"));
    // 0.3 is the second light's brightness. A value of 0.9 would show that the first light still
    // drives the row.
    EXPECT_NEAR(w.brightnessSlider->doubleValue(), 0.3, 1e-9);
    EXPECT_EQ(w.nameLabel->text(), QStringLiteral("Second"));

    // Without a light the row shows nothing of one and its menu offers nothing.
    row->setObjectValue(nullptr);
    workingValues(*second).setBrightness(70);
    // Losing the light does not reset the slider. It stays at 0.3, and a move to 0.7 would reveal
    // an observation that is still running.
    EXPECT_NEAR(w.brightnessSlider->doubleValue(), 0.3, 1e-9);
    EXPECT_TRUE(w.nameLabel->text().isEmpty());
    EXPECT_FALSE(row->rowMenu().renameAction()->isEnabled());

    // An object that is not a light counts as none.
    QObject notALight;
    row->setObjectValue(&notALight);
    EXPECT_EQ(row->lightDevice(), nullptr);
}

TEST_F(VantorTableCellViewTest, DraggingPastThePowerLimitSnapsBackAndAnnouncesOnce)
{
    // A light whose power supply limits its brightness.
    const auto light = makeLight(DeviceType::Code210);
    giveAccessoryInfo(*light, QStringLiteral("TAVO-1"), 213);
    giveValues(*light, true, 50);
    // The record limits brightness to 60 percent, which the slider shows as a mark at 0.6.
    workingAccessoryInfo(*light).setPowerInfo(powerRecord(3, 60));
    const auto row = showRowOf(*light);
    // The list is held by reference, so it grows as notifications arrive and can be read again
    // after each step.
    auto& brightness = record(InterfaceNotifications::brightnessDidChange);
    BrightnessSlider* slider = row->widgets().brightnessSlider;
    // The power supply limits the light: its mark stands at the limit.
    EXPECT_NEAR(slider->maxStop(), 0.6, 1e-9);
    EXPECT_EQ(slider->maxStopLabel(), QStringLiteral("MAX"));

    const int y = slider->height() / 2;
    // The drag ends at the right edge, near 1.0. The slider must come back to 0.6, and the light
    // must hold 60, not the value under the mouse.
    WidgetInput::drag(*slider, {slider->width() / 2, y}, {slider->width() - 1, y});
    EXPECT_NEAR(slider->doubleValue(), 0.6, 1e-9);
    EXPECT_DOUBLE_EQ(light->currentLightValues()->brightness(), 60);
    // A drag passes through many values but counts as one change, hence a single notification.
    ASSERT_EQ(brightness.size(), 1);
    EXPECT_EQ(brightness.first(), light.get());

    // Each arrow key is a change of its own.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Left);
    // An arrow key moves by one percent, from 60 to 59, which is within the limit and is kept.
    EXPECT_DOUBLE_EQ(light->currentLightValues()->brightness(), 59);
    EXPECT_EQ(brightness.size(), 2);

    // The step button stops at the same limit.
    light->setBrightness(55);
    // The button adds 10, as the step button test shows, so 55 would become 65. The limit cuts it
    // to 60.
    row->widgets().increaseBrightnessButton->click();
    EXPECT_DOUBLE_EQ(light->currentLightValues()->brightness(), 60);

    // A supply whose rule gives no mark removes it; the snap back still holds.
    workingAccessoryInfo(*light).setPowerInfo(powerRecord(5, 60));
    // A stop of zero or less stands for no mark. The limit of 60 is enforced apart from the mark,
    // as the next drag shows.
    EXPECT_LE(slider->maxStop(), 0.0);
    WidgetInput::drag(*slider, {slider->width() / 2, y}, {slider->width() - 1, y});
    EXPECT_NEAR(slider->doubleValue(), 0.6, 1e-9);
    EXPECT_DOUBLE_EQ(light->currentLightValues()->brightness(), 60);
}

TEST_F(VantorTableCellViewTest, WithoutPowerInfoTheSliderGoesToTheTop)
{
    const auto white = makeLight(DeviceType::Code53);
    giveValues(*white, true, 20, 250);
    const auto row = showRowOf(*white);
    auto& temperature = record(InterfaceNotifications::colorTemperatureDidChange);
    BrightnessSlider* brightness = row->widgets().brightnessSlider;
    const int y = brightness->height() / 2;
    // The drag ends 20 pixels beyond the slider, so it also checks that the value is held at 100
    // instead of running past it.
    WidgetInput::drag(*brightness, {2, y}, {brightness->width() + 20, y});
    EXPECT_DOUBLE_EQ(white->currentLightValues()->brightness(), 100);

    ColorTemperatureSlider* slider = row->widgets().temperatureSlider;
    // The y comes from the brightness slider, so this relies on the temperature slider covering
    // that height as well.
    WidgetInput::drag(*slider, {slider->width() / 2, y}, {-20, y});
    // 143 is the low end of the temperature range, reached by dragging past the left edge. It is
    // position 0.0 on the track, which is why the colour is compared with the knob colour at 0.0.
    EXPECT_EQ(white->currentLightValues()->temperature(), 143);
    ASSERT_EQ(temperature.size(), 1);
    EXPECT_EQ(temperature.first(), white.get());
    // The brightness track takes the colour of the temperature.
    EXPECT_EQ(row->brightnessColor(), slider->cell().knobColor(0.0));
    EXPECT_EQ(brightness->baseColor(), row->brightnessColor());
}

TEST_F(VantorTableCellViewTest, StepButtonsEditTheWorkingValues)
{
    const auto strip = makeStrip();
    const auto row = makeRow();
    row->setObjectValue(strip.get());
    const DeviceRowWidgets& w = row->widgets();
    // The pointer is kept for the whole test, so the buttons must edit this same object and not
    // put a new one in its place.
    LightValues* values = &workingValues(*strip);
    // Each call builds a new scene, because setScene takes over the ownership of the one it is
    // given.
    const auto playScene = [values] {
        SceneElement::List steps;
        steps.push_back(SceneElement::fromColor(Qt::red));
        values->setScene(std::make_unique<LightScene>(QStringLiteral("s"), QStringLiteral("S"), std::move(steps)));
    };

    // Brightness keeps a running scene.
    playScene();
    w.increaseBrightnessButton->click();
    EXPECT_DOUBLE_EQ(values->brightness(), 60);
    // Two steps down from 60 pass 50 and end at 40, so the test crosses the starting value and
    // does not just return to it.
    w.decreaseBrightnessButton->click();
    w.decreaseBrightnessButton->click();
    EXPECT_DOUBLE_EQ(values->brightness(), 40);
    EXPECT_NE(values->scene(), nullptr);

    // Colour steps leave it.
    struct Step {
        QToolButton* button;
        std::function<double()> read;
        double expected;
    };
    // The entries share one light and run in order, each starting where the one before it ended. A
    // hue step is 359/36, about 9.97, so the hue goes from 120 to 129.97 and back. Saturation
    // starts at 100, the top, so its step down has to come first. Temperature moves by 20, to 220
    // and back to 200.
    const Step steps[] = {
        {w.increaseHueButton, [values] { return values->hue(); }, 120 + 359.0 / 36.0},
        {w.decreaseHueButton, [values] { return values->hue(); }, 120},
        {w.decreaseSaturationButton, [values] { return values->saturation(); }, 90},
        {w.increaseSaturationButton, [values] { return values->saturation(); }, 100},
        {w.increaseTemperatureButton, [values] { return double(values->temperature()); }, 220},
        {w.decreaseTemperatureButton, [values] { return double(values->temperature()); }, 200},
    };
    for (const Step& step : steps) {
        // The scene is started again for each step because the step before has ended it. Without
        // this, the null check would pass from the second entry on whatever the button did.
        playScene();
        step.button->click();
        EXPECT_NEAR(step.read(), step.expected, 1e-9) << step.button->accessibleName().toStdString();
        EXPECT_EQ(values->scene(), nullptr) << step.button->accessibleName().toStdString();
    }
}

TEST_F(VantorTableCellViewTest, APickedColourKeepsTheBrightnessAndEndsTheScene)
{
    const auto strip = makeStrip();
    const auto row = makeRow();
    row->setObjectValue(strip.get());
    SceneElement::List steps;
    steps.push_back(SceneElement::fromColor(Qt::red));
    workingValues(*strip).setScene(
        std::make_unique<LightScene>(QStringLiteral("s"), QStringLiteral("S"), std::move(steps)));
    const double brightness = strip->currentLightValues()->brightness();

    // The colour stands for hue 180 and saturation 40, but its value of 1.0 would mean full
    // brightness. The light's own 50 must survive, so only hue and saturation may be taken from
    // it.
    row->colorPickerDidChange(row->widgets().colorPicker, QColor::fromHsvF(0.5F, 0.4F, 1.0F));
    EXPECT_EQ(strip->currentLightValues()->scene(), nullptr);
    EXPECT_NEAR(strip->currentLightValues()->hue(), 180, 1.0);
    EXPECT_NEAR(strip->currentLightValues()->saturation(), 40, 1.0);
    EXPECT_DOUBLE_EQ(strip->currentLightValues()->brightness(), brightness);

    // Nothing to set changes nothing; the picker is shown colours in the light's units.
    row->setHueSaturationBasedColor(std::nullopt);
    EXPECT_NEAR(strip->currentLightValues()->hue(), 180, 1.0);
    const QColor normalised = *row->colorPickerNormalizeColor(nullptr, QColor::fromRgbF(0.2F, 0.4F, 0.6F));
    // The colour passed in has a saturation of (0.6 - 0.2) / 0.6, or 66.67 percent. The result
    // must lie on a whole percent, the unit in which the light is set.
    const double percent = normalised.hsvSaturationF() * 100.0;
    EXPECT_NEAR(percent, std::round(percent), 0.01);
}

TEST_F(VantorTableCellViewTest, SceneUploadsOfItsOwnLightCoverTheRow)
{
    // Builds before 150 report their scene uploads.
    auto quen = makeLight(DeviceType::Code206, QStringLiteral("Quen"));
    giveAccessoryInfo(*quen, QStringLiteral("QUEN-1"), 140);
    giveValues(*quen, false);
    // The twin shares name, serial and build with the first light, so only the object's identity
    // can tell them apart.
    auto twin = makeLight(DeviceType::Code206, QStringLiteral("Quen"));
    giveAccessoryInfo(*twin, QStringLiteral("QUEN-1"), 140);
    const auto row = makeRow();
    row->setObjectValue(quen.get());
    // This is the number for a free row. The later checks against it show that uncovering gives
    // back every control.
    const qsizetype allControls = controls(*row).size();
    ASSERT_EQ(enabledControls(*row).size(), allControls);

    // Other lights, another object for the same light and a report without a light change nothing.
    for (LightDevice* other : {twin.get(), static_cast<LightDevice*>(nullptr)}) {
        // The null in the list is cast because a braced list in a range-based for needs all its
        // elements to be of one type.
        postUpload(QStringLiteral("willUploadScene"), other);
        EXPECT_FALSE(row->overlays().isShowingActivatingSceneProgress());
    }

    postUpload(QStringLiteral("willUploadScene"), quen.get());
    ASSERT_TRUE(row->overlays().isShowingActivatingSceneProgress());
    ASSERT_NE(row->overlays().progressOverlayController(), nullptr);
    EXPECT_EQ(row->overlays().progressOverlayController()->title(), QStringLiteral("Activating Scene\u2026"));
    // The cover's view is a direct child of the row, so it is not bound to the area of some inner
    // container.
    EXPECT_EQ(row->overlays().progressOverlayController()->view()->parentWidget(), row.get());
    EXPECT_TRUE(enabledControls(*row).isEmpty());

    postUpload(QStringLiteral("didUploadScene"), quen.get());
    EXPECT_FALSE(row->overlays().isShowingActivatingSceneProgress());
    EXPECT_EQ(enabledControls(*row).size(), allControls);

    // Losing its light uncovers the row.
    postUpload(QStringLiteral("willUploadScene"), quen.get());
    // No didUploadScene is posted here, so the change of light alone has to remove the cover.
    row->setObjectValue(nullptr);
    EXPECT_FALSE(row->overlays().isShowingActivatingSceneProgress());
}

TEST_F(VantorTableCellViewTest, AnUploadUnderWayShowsWhenTheRowGetsItsLight)
{
    // The state of a light before a row gets it, and whether the row should then be covered at
    // once, with no notification posted.
    struct Case {
        bool held;
        bool differs;
        bool covered;
    };
    // The cover is expected only when the working values differ from those given and nobody holds
    // them. The first case has a difference and no hold. The second has the same difference under
    // a hold, and the third has no difference at all.
    for (const Case& c : {Case{false, true, true}, Case{true, true, false}, Case{false, false, false}}) {
        const auto quen = makeLight(DeviceType::Code206);
        giveValues(*quen, false, 40);
        if (c.differs) {
            // Only the working values change, from 40 to 70, which leaves them ahead of the values
            // the light was given.
            workingValues(*quen).setBrightness(70);
        }
        // The hold must be alive when the row gets the light. It is an owning pointer local to the
        // loop, so it ends with this case and does not affect the next.
        const std::unique_ptr<LightValuesHold> hold = c.held ? quen->holdLightValues() : nullptr;
        const auto row = makeRow();
        row->setObjectValue(quen.get());
        EXPECT_EQ(row->overlays().isShowingActivatingSceneProgress(), c.covered) << c.held << c.differs;
    }

    // A light that switches its script scenes fast is never covered.
    const auto fast = makeLight(DeviceType::Code206);
    // 150 is the border: the same notification covers a row at build 140 but must not do so here.
    giveAccessoryInfo(*fast, QStringLiteral("FAST-1"), 150);
    const auto row = makeRow();
    row->setObjectValue(fast.get());
    postUpload(QStringLiteral("willUploadScene"), fast.get());
    EXPECT_FALSE(row->overlays().isShowingActivatingSceneProgress());
}

TEST_F(VantorTableCellViewTest, ACriticalUpdateLeavesOnlyItsButtonUsable)
{
    const auto tavo = makeLightNeedingFirmware();
    const auto row = makeRow();
    auto& opened = record(InterfaceNotifications::willOpenDeviceSettings);
    row->setObjectValue(tavo.get());

    FirmwareUpdateOverlayView* overlay = row->overlays().firmwareUpdateOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->label()->text(), QStringLiteral("An important firmware update is available."));
    EXPECT_EQ(overlay->button()->text(), QStringLiteral("Update Firmware\u2026"));
    // The button is itself a descendant of the row, so the row can't simply be disabled as a
    // whole: that would disable the button with it. The other controls have to be disabled while
    // the path to this button stays enabled.
    EXPECT_EQ(enabledControls(*row), QList<QWidget*>{overlay->button()});
    EXPECT_EQ(row->deviceSettingsButtonImageName(), QStringLiteral("devicesettings_update"));

    overlay->button()->click();
    // The last field is true for a request from the notice. The settings button and the status
    // icons send false.
    const QList<SettingsRequest> update = {{tavo.get(), DeviceSettingsTab::General, true}};
    EXPECT_EQ(m_settingsRequests, update);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), tavo.get());

    // The notice stays when the row loses its light, and goes with a build that needs no update.
    row->setObjectValue(nullptr);
    EXPECT_NE(row->overlays().firmwareUpdateOverlay(), nullptr);
    row->setObjectValue(tavo.get());
    // 250 is still older than the 300 on offer, so a newer image alone is not enough for the
    // notice. The running build must also lie below the critical one.
    workingAccessoryInfo(*tavo).setFirmwareBuildNumber(250);
    EXPECT_EQ(row->overlays().firmwareUpdateOverlay(), nullptr);
    // Both sides are counted afresh, as the notice's button has left the tree and an earlier count
    // would be one too high.
    EXPECT_EQ(enabledControls(*row).size(), controls(*row).size());
}

TEST_F(VantorTableCellViewTest, BothOverlaysTogetherKeepTheControlsDisabled)
{
    const auto tavo = makeLightNeedingFirmware();
    const auto row = makeRow();
    row->setObjectValue(tavo.get());
    ASSERT_NE(row->overlays().firmwareUpdateOverlay(), nullptr);

    // The scene progress coming and going must not free the controls under the firmware notice.
    row->showActivatingSceneProgress(true);
    // Hiding the progress normally enables the controls again. Here the notice still needs them
    // disabled, so one overlay's end must not undo what the other requires.
    row->showActivatingSceneProgress(false);
    EXPECT_EQ(enabledControls(*row), QList<QWidget*>{row->overlays().firmwareUpdateOverlay()->button()});

    // Showing the notice takes the progress away.
    workingAccessoryInfo(*tavo).setFirmwareBuildNumber(250);
    row->showActivatingSceneProgress(true);
    // The build goes to 250, which removes the notice, the progress is shown, and then 200 brings
    // the notice back. The notice has to take over from a progress that is already showing.
    workingAccessoryInfo(*tavo).setFirmwareBuildNumber(200);
    EXPECT_FALSE(row->overlays().isShowingActivatingSceneProgress());
    EXPECT_EQ(enabledControls(*row), QList<QWidget*>{row->overlays().firmwareUpdateOverlay()->button()});
}

TEST_F(VantorTableCellViewTest, TheUserCanTurnTheFirmwareNoticeOff)
{
    // The preference is set before the row gets its light, since that is when the row decides
    // whether to show the notice.
    m_rig.services().services.preferences.setValue(DefaultsKey::disableFirmwareUpdateOverlay, true);
    const auto tavo = makeLightNeedingFirmware();
    const auto row = makeRow();
    row->setObjectValue(tavo.get());
    EXPECT_EQ(row->overlays().firmwareUpdateOverlay(), nullptr);
    EXPECT_EQ(enabledControls(*row).size(), controls(*row).size());
}

// Every way into the settings window from the row opens it on its tab, announced first: the settings button, the
// status icons (by click or by key, as they take focus), and the firmware notice, which covers the row's controls.
TEST_F(VantorTableCellViewTest, EveryEntryPointOpensTheLightsSettings)
{
    const auto strip = makeStrip();
    workingAccessoryInfo(*strip).setPowerInfo(powerRecord(1, 40));
    const auto tavo = makeLightNeedingFirmware();
    auto& opened = record(InterfaceNotifications::willOpenDeviceSettings);
    const auto row = makeRow();
    row->setObjectValue(strip.get());
    const DeviceRowWidgets& w = row->widgets();
    EXPECT_TRUE(w.deviceSettingsButton->isVisibleTo(row.get()));
    // Strong focus lets an icon take focus by Tab as well as by click, which a user without a
    // mouse needs to reach it.
    EXPECT_EQ(w.powerModeImageView->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(w.connectedRemoteControlImageView->focusPolicy(), Qt::StrongFocus);

    w.deviceSettingsButton->click();
    QTest::mouseClick(w.powerModeImageView, Qt::LeftButton);
    QTest::keyClick(w.powerModeImageView, Qt::Key_Space);
    row->openDeviceSettings(DeviceSettingsTab::Scenes, false);
    // The entries follow the order of the calls above: button, mouse click on the icon, Space on
    // the icon, and the direct call, the only one that asks for another tab.
    const QList<SettingsRequest> expected = {{strip.get(), DeviceSettingsTab::General, false},
                                             {strip.get(), DeviceSettingsTab::General, false},
                                             {strip.get(), DeviceSettingsTab::General, false},
                                             {strip.get(), DeviceSettingsTab::Scenes, false}};
    EXPECT_EQ(m_settingsRequests, expected);
    // Each request brings one announcement, so no entry point may skip it or send it twice.
    EXPECT_EQ(opened.size(), 4);

    row->setObjectValue(tavo.get());
    EXPECT_NE(row->overlays().firmwareUpdateOverlay(), nullptr);
    EXPECT_LT(enabledControls(*row).size(), controls(*row).size());
}

TEST_F(VantorTableCellViewTest, TheMenuHidesAfterConfirmationRenamesAndIdentifies)
{
    const auto strip = makeStrip();
    const auto row = makeRow();
    row->setObjectValue(strip.get());
    DeviceRowMenu& menu = row->rowMenu();
    EXPECT_TRUE(menu.hideAction()->isVisible());

    // No answer has been prepared, so this only records the alert. The light must not be hidden
    // merely because the question was asked.
    menu.hideAction()->trigger();
    ASSERT_EQ(m_alerts.alerts().size(), 1);
    const AlertPresenter::Alert& alert = m_alerts.alerts().first().alert;
    EXPECT_EQ(alert.messageText, QStringLiteral("Hide \"Shelf Strip\"?"));
    EXPECT_EQ(alert.informativeText, QStringLiteral("The light will no longer appear in Lumidock until you click "
                                                    "\"Reset Hidden Lights\" in the Preferences."));
    EXPECT_EQ(alert.buttonTitles, (QStringList{QStringLiteral("Hide"), QStringLiteral("Cancel")}));
    EXPECT_FALSE(strip->hidden());

    // The answer is prepared before the menu item is triggered. Index 0 is the first of the button
    // titles, "Hide".
    m_alerts.answerNextAlert({0, false});
    menu.hideAction()->trigger();
    EXPECT_TRUE(strip->hidden());

    // A Qt widget counts as visible only when its ancestors are shown too, so the row has to be on
    // screen before the editor can be checked.
    ASSERT_TRUE(WidgetInput::showActive(*row));
    menu.renameAction()->trigger();
    RowNameEditor* editor = row->widgets().nameEditor;
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("Shelf Strip"));
    QTest::keyClicks(editor, QStringLiteral("Desk"));
    // Escape drops the typed text: the light keeps its name although the editor already held
    // another.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(strip->name(), QStringLiteral("Shelf Strip"));
    EXPECT_FALSE(editor->isVisible());

    menu.renameAction()->trigger();
    QTest::keyClicks(editor, QStringLiteral("  Desk Strip "));
    QTest::keyClick(editor, Qt::Key_Return);
    // Nothing of "Shelf Strip" is left, so typing replaces the old name instead of adding to it,
    // and the spaces around the new one are dropped.
    EXPECT_EQ(strip->name(), QStringLiteral("Desk Strip"));
    EXPECT_EQ(row->widgets().nameLabel->text(), QStringLiteral("Desk Strip"));
    // The accessible names contain the light's name, so a rename has to refresh them as well as
    // the label.
    EXPECT_TRUE(row->widgets().brightnessSlider->accessibleName().contains(QStringLiteral("Desk Strip")));
}

TEST_F(VantorTableCellViewTest, TheMenuOpensFromTheMouseAndTheKeyboard)
{
    const auto strip = makeStrip();
    const auto row = makeRow();
    row->setObjectValue(strip.get());
    ASSERT_TRUE(WidgetInput::showActive(*row));
    QMenu* menu = row->rowMenu().menu();
    EXPECT_EQ(row->widgets().menuButton->menu(), menu);

    QContextMenuEvent click(QContextMenuEvent::Mouse, {10, 10}, row->mapToGlobal(QPoint(10, 10)));
    // sendEvent returns only when the event has been handled, so the row must open the menu
    // without waiting for it to close. A blocking menu would keep the test here.
    QApplication::sendEvent(row.get(), &click);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    row->widgets().brightnessSlider->setFocus();
    // The key goes to the focused slider and not to the row, so the test also covers the way from
    // a child control to the menu. The menu was hidden before, so its being visible again comes
    // from this key.
    QTest::keyClick(row->widgets().brightnessSlider, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(VantorTableCellViewTest, EveryControlNamesItsLight)
{
    const auto strip = makeStrip();
    const auto row = makeRow();
    row->setObjectValue(strip.get());
    // The labels and the two favourites strips are added by hand, as controls() looks only for
    // buttons, sliders and the picker.
    QList<QWidget*> named = controls(*row);
    for (QWidget* widget : ViewHelpers::allSubviews<QWidget>(*row)) {
        // The name label is left out because its text is the name itself, and hidden labels
        // because the user does not meet them.
        if (qobject_cast<QLabel*>(widget) && widget != row->widgets().nameLabel && widget->isVisibleTo(row.get())) {
            named.append(widget);
        }
    }
    named.append(row->favoriteColorsStackView());
    named.append(row->favoriteScenesStackView());
    for (QWidget* widget : named) {
        EXPECT_TRUE(widget->accessibleName().contains(QStringLiteral("Shelf Strip")))
            << widget->metaObject()->className() << ": " << widget->accessibleName().toStdString();
    }
}

TEST_F(VantorTableCellViewTest, TheKeyboardAloneWorksTheRow)
{
    const auto white = makeLight(DeviceType::Code53, QStringLiteral("Key Light"));
    giveValues(*white, true, 50, 200);
    const auto row = makeRow();
    row->setObjectValue(white.get());
    // Focus can be followed only in an active window; otherwise focusWidget() may be null.
    ASSERT_TRUE(WidgetInput::showActive(*row));
    const DeviceRowWidgets& w = row->widgets();

    // Focus runs through the visible controls in reading order.
    w.powerButton->setFocus();
    const QList<QWidget*> order = {w.decreaseTemperatureButton,
                                   w.temperatureSlider,
                                   w.increaseTemperatureButton,
                                   w.decreaseBrightnessButton,
                                   w.brightnessSlider,
                                   w.increaseBrightnessButton,
                                   w.menuButton};
    for (QWidget* next : order) {
        // Tab is sent to whatever has focus now, so one wrong stop also shifts the checks after
        // it. The first failure is the one to look at.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->accessibleName().toStdString();
    }

    // Space switches the light; arrows move the sliders.
    w.powerButton->setFocus();
    QTest::keyClick(w.powerButton, Qt::Key_Space);
    EXPECT_FALSE(white->currentLightValues()->lightIsOn());
    QTest::keyClick(w.powerButton, Qt::Key_Space);
    EXPECT_TRUE(white->currentLightValues()->lightIsOn());

    w.temperatureSlider->setFocus();
    const qint64 before = white->currentLightValues()->temperature();
    QTest::keyClick(w.temperatureSlider, Qt::Key_End);
    // 344 is the top of the temperature range, opposite to 143. The light started at 200, and the
    // next check makes sure that End really moved it.
    EXPECT_EQ(white->currentLightValues()->temperature(), 344);
    EXPECT_NE(before, 344);
    w.brightnessSlider->setFocus();
    QTest::keyClick(w.brightnessSlider, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(white->currentLightValues()->brightness(), 51);
}

// Assistive tools switch a check box through its Toggle action, which toggles the button without clicking it: the
// light follows the button's state, and the button's description names the light it switches.
TEST_F(VantorTableCellViewTest, ThePowerButtonsAccessibleActionsReachTheLight)
{
    const auto white = makeLight(DeviceType::Code53, QStringLiteral("Key Light"));
    giveValues(*white, true);
    const auto row = makeRow();
    row->setObjectValue(white.get());
    QToolButton* power = row->widgets().powerButton;
    // Qt keeps this interface in its own cache and owns it, so the test must not delete it. It
    // stays usable while the button exists, also after the row changes its light.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(power);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("Switch Key Light off"));
    // Unlike the description, the tool tip does not use the name given to this light.
    EXPECT_EQ(power->toolTip(), QStringLiteral("Switch Vantor off"));

    for (const QString& action :
         {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        SCOPED_TRACE(action.toStdString());
        // The light starts on. The first action switches it off and the second on again, so both
        // directions are tested, and the state is read afresh in each pass.
        const bool wasOn = white->currentLightValues()->lightIsOn();
        accessible->actionInterface()->doAction(action);
        EXPECT_NE(white->currentLightValues()->lightIsOn(), wasOn);
        // Both the button and the light must differ from the old state, which also means that they
        // agree with each other.
        EXPECT_NE(power->isChecked(), wasOn);
        EXPECT_EQ(accessible->text(QAccessible::Description),
                  wasOn ? QStringLiteral("Switch Key Light on") : QStringLiteral("Switch Key Light off"));
    }

    // A light without values takes no toggle: the button stays as the light is.
    const auto bare = makeLight(DeviceType::Code53, QStringLiteral("Bare"));
    row->setObjectValue(bare.get());
    // By itself toggle() would leave the button checked. The row has to set it back, as there is
    // no state of the light behind it.
    power->toggle();
    EXPECT_FALSE(power->isChecked());
    EXPECT_TRUE(accessible->text(QAccessible::Description).isEmpty());
}

// Each white step button does what its name says: fewer mired is a cooler white, more a warmer one.
TEST_F(VantorTableCellViewTest, TheWhiteStepButtonsAreNamedByWhatTheyDo)
{
    const auto white = makeLight(DeviceType::Code53, QStringLiteral("Key Light"));
    // 250 lies inside the range of 143 to 344, so there is room for a step either way and neither
    // button is stopped at an end.
    giveValues(*white, true, 50, 250);
    const auto row = makeRow();
    row->setObjectValue(white.get());
    const DeviceRowWidgets& w = row->widgets();
    for (QToolButton* button : {w.decreaseTemperatureButton, w.increaseTemperatureButton}) {
        // The direction is judged by the name the user hears, not by the member's name, so
        // swapping the two names would fail the test.
        const QString name = WidgetInput::accessibleName(*button);
        SCOPED_TRACE(name.toStdString());
        const qint64 before = white->currentLightValues()->temperature();
        button->click();
        const qint64 after = white->currentLightValues()->temperature();
        if (name.startsWith(QStringLiteral("Warmer white"))) {
            EXPECT_GT(after, before);
        } else {
            EXPECT_TRUE(name.startsWith(QStringLiteral("Cooler white")));
            EXPECT_LT(after, before);
        }
        EXPECT_TRUE(name.endsWith(QStringLiteral("Key Light")));
    }
}

// A colour step on a strip playing a scene leaves the scene first: the strips linked to it take the new colour up
// without the scene, instead of the scene being started on them with it.
TEST_F(VantorTableCellViewTest, ColourStepsLeaveTheSceneOnLinkedStripsToo)
{
    const auto first = makeStrip(QStringLiteral("STRIP-1"), QStringLiteral("First"));
    const auto second = makeStrip(QStringLiteral("STRIP-2"), QStringLiteral("Second"));
    for (LightDevice* strip : {first.get(), second.get()}) {
        // Build 230 brings scene support, without which the test would have no scene to leave. The
        // loop stops the test early if that is not so.
        workingAccessoryInfo(*strip).setFirmwareBuildNumber(230);
        ASSERT_TRUE(strip->supportsScenes());
    }
    m_rig.management().setVisibleDevices({first.get(), second.get()});
    // Linking makes a change to one visible strip reach the others, so a single click on the first
    // strip's row has to change both.
    m_rig.management().setLinksAccessoryControls(true);
    const auto row = makeRow();
    row->setObjectValue(first.get());
    const DeviceRowWidgets& w = row->widgets();
    // Both strips get a scene with the same identifier, so they play the same one when the button
    // is clicked.
    const auto playScene = [](LightDevice& strip) {
        SceneElement::List steps;
        steps.push_back(SceneElement::fromColor(Qt::red));
        workingValues(strip).setScene(
            std::make_unique<LightScene>(QStringLiteral("linked"), QStringLiteral("Linked"), std::move(steps)));
    };
    // Pointers to the getters let one check read the same value from either strip. Saturation is
    // stepped down because it starts at 100, the top.
    const std::pair<QToolButton*, double (LightValues::*)() const> steps[] = {
        {w.increaseHueButton, &LightValues::hue},
        {w.decreaseSaturationButton, &LightValues::saturation},
    };
    for (const auto& [button, read] : steps) {
        SCOPED_TRACE(button->accessibleName().toStdString());
        playScene(*second);
        playScene(*first);
        // Confirms that the second strip plays a scene right before the click, so its absence
        // afterwards is due to the step.
        ASSERT_NE(second->currentLightValues()->scene(), nullptr);
        button->click();
        EXPECT_EQ(first->currentLightValues()->scene(), nullptr);
        EXPECT_EQ(second->currentLightValues()->scene(), nullptr);
        // The comparison is exact: the second strip takes over the resulting value itself.
        EXPECT_EQ((second->currentLightValues()->*read)(), (first->currentLightValues()->*read)());
    }
}

// A cover that shows while the brightness is dragged ends the drag: it is announced as a release would announce it,
// and the keyboard's changes after it are announced again.
TEST_F(VantorTableCellViewTest, ACoverOverADragEndsItAndAnnouncesIt)
{
    const auto strip = makeStrip();
    const auto row = showRowOf(*strip);
    auto& brightness = record(InterfaceNotifications::brightnessDidChange);
    BrightnessSlider* slider = row->widgets().brightnessSlider;
    const int y = slider->height() / 2;

    // The button is pressed here and never released in this test, so the drag is still running
    // when the cover appears.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, y));
    QTest::mouseMove(slider, QPoint(slider->width() / 2, y));
    // While the mouse is down, the change is not announced; that waits for the end of the drag.
    EXPECT_TRUE(brightness.isEmpty());
    // Covering the row disables the slider, and Qt gives a disabled widget no mouse events. The
    // release would never arrive, so the drag has to end here and announce its change now.
    row->showActivatingSceneProgress(true);
    ASSERT_FALSE(slider->isEnabled());
    ASSERT_EQ(brightness.size(), 1);
    EXPECT_EQ(brightness.first(), strip.get());

    row->showActivatingSceneProgress(false);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    // A slider that still believed it was being dragged would hold this announcement back, and the
    // count would stay at one.
    EXPECT_EQ(brightness.size(), 2);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
