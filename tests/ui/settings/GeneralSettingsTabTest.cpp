/*
 * Drives the general tab of a light's settings window against simulated lights and checks what the
 * tab shows, what the light object holds and what reaches the simulation. A test typically brings
 * up a light by product name, shows its tab through the rig, then works the widgets in code.
 * Effects inside the program are read straight after the action, while effects on the simulated
 * light are awaited with calls such as untilSetting and untilDocument. Alerts are recorded by the
 * rig, and an answer has to be queued before the action that asks. Section states and preferences
 * are shared by the windows of one rig, so tests that need a section open set it explicitly.
 */
#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/BatteryInfo.h"
#include "foundation/lightsettings/RemoteControlAutoMode.h"
#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/devices/light/TestLight.h"
#include "tests/support/LightRecords.h"
#include "tests/support/RigFixture.h"
#include "tests/support/interfacerig/SettingsWindowRig.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/preferences/PreferencesViewController.h"
#include "ui/settings/BatteryAndLEDSettingsRows.h"
#include "ui/settings/PowerOnSettingsRows.h"
#include "ui/settings/RemoteSettingsRows.h"
#include "ui/settings/SettingsNameField.h"
#include "ui/settings/SettingsTabViewController.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/ColorTemperatureSlider.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Row = GeneralSettingsRow;

// The position of each name is the numeric value of its GeneralSettingsRow, because rows are
// looked up by casting the index. A new row must go in at the same place here as in the enum.
const char* const generalTabRowNames[] = {
    "name",
    "powerOnBehavior",
    "defaultsTemperature",
    "defaultsColorPicker",
    "defaultsBrightness",
    "maximumBrightness",
    "availableFirmware",
    "batterySection",
    "studioMode",
    "energySaving",
    "energySavingLevel",
    "energySavingBrightness",
    "remoteSection",
    "remoteStatus",
    "remotePairingExplanation",
    "remotePairedButton",
    "remoteBrightness",
    "remoteFirmware",
    "ledSettingsSection",
    "wifiLEDBrightness",
    "favLEDBrightness",
    "advancedSection",
    "ipAddress",
    "hideDevice",
};
// This catches a row added or removed on one side only. It cannot catch two names in the wrong
// order, which would compile and then report rows under each other's names.
static_assert(std::size(generalTabRowNames) == generalSettingsRowCount);

// The rows the tab shows, by name, top down.
std::vector<std::string> shownGeneralTabRows(const GeneralDeviceSettingsViewController& tab)
{
    std::vector<std::string> shown;
    for (int index = 0; index < generalSettingsRowCount; ++index) {
        // isHidden() tells whether the row itself was hidden, so the result does not depend on the
        // window being on screen or on the row being scrolled into view.
        if (!tab.widgets().row(static_cast<Row>(index))->isHidden()) {
            shown.emplace_back(generalTabRowNames[index]);
        }
    }
    return shown;
}

// Puts the sections into one known state through the tab's own section object, since they do not
// all start alike: with nothing stored the advanced section is collapsed and the others are open.
void collapseEveryGeneralSection(const GeneralSettingsSections& sections, bool collapsed)
{
    for (int index = 0; index < generalSettingsSectionCount; ++index) {
        sections.setCollapsed(static_cast<GeneralSettingsSection>(index), collapsed);
    }
}

// Builds a battery record in which just the power source and the level vary. In these tests source
// 2 is a light running on its battery and source 1 a light on the adapter; the level is in
// percent.
Json batteryInfoJson(int powerSource, double level)
{
    return {{"powerSource", powerSource},    {"level", level},          {"status", 0},
            {"currentBatteryVoltage", 7800}, {"inputChargeVoltage", 0}, {"inputChargeCurrent", 0}};
}

// Adds shortcuts for tests with one light. Both helpers lean on the rig's list of simulations, so
// a test that brings up several lights has to keep its own references instead.
class GeneralSettingsTabTest : public RigFixture<SettingsWindowRig> {
protected:
    // The single light of the product and the simulated light behind it.
    LightDevice& bringUpOne(const char* product)
    {
        const QList<LightDevice*> lights = m_rig.lights().bringUpLights({product});
        return *lights.first();
    }
    // Takes the last simulation in the list, so it is valid only after a light has been brought
    // up.
    SimulatedLight& simulatedOne() { return *m_rig.lights().simulations().last(); }
};

// Compares the whole list of shown rows, so an extra row fails as well as a missing one.
// Collapsing a section hides its rows but keeps its heading: for "Halvo Vell" batterySection stays
// while studioMode and the energy saving rows go. Rows outside the sections, such as name and
// maximumBrightness, appear in both lists. The power-on defaults are in neither, because the
// behaviour that shows them is not chosen here.
TEST_F(GeneralSettingsTabTest, RowsFollowWhatTheLightHasAndTheCollapsedSections)
{
    const struct {
        const char* product;
        std::vector<std::string> expanded;
        std::vector<std::string> collapsed;
    } cases[] = {
        {"Vantor",
         {"name", "powerOnBehavior", "advancedSection", "ipAddress", "hideDevice"},
         {"name", "powerOnBehavior", "advancedSection"}},
        {"Halvo Vell",
         {"name", "powerOnBehavior", "batterySection", "studioMode", "energySaving", "energySavingLevel",
          "energySavingBrightness", "advancedSection", "ipAddress", "hideDevice"},
         {"name", "powerOnBehavior", "batterySection", "advancedSection"}},
        {"Strano",
         {"name", "powerOnBehavior", "advancedSection", "ipAddress", "hideDevice"},
         {"name", "powerOnBehavior", "advancedSection"}},
        {"Vantor Tavo",
         {"name", "powerOnBehavior", "maximumBrightness", "remoteSection", "remoteStatus", "remotePairingExplanation",
          "ledSettingsSection", "wifiLEDBrightness", "advancedSection", "ipAddress", "hideDevice"},
         {"name", "powerOnBehavior", "maximumBrightness", "remoteSection", "ledSettingsSection", "advancedSection"}},
    };
    for (const auto& c : cases) {
        LightDevice& light = bringUpOne(c.product);
        GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light);
        // The previous case ended with the sections collapsed, and that state carries over to the
        // next window, so each case opens them again before comparing.
        collapseEveryGeneralSection(tab.sections(), false);
        EXPECT_EQ(shownGeneralTabRows(tab), c.expanded) << c.product;
        collapseEveryGeneralSection(tab.sections(), true);
        EXPECT_EQ(shownGeneralTabRows(tab), c.collapsed) << c.product;
    }
}

// Guards against a layout that squeezes the rows to fit a small window instead of letting the
// scroll area scroll.
TEST_F(GeneralSettingsTabTest, RowsTallerThanTheWindowScrollAtTheirFullHeight)
{
    // A ring light with a battery, every section open and its power-on defaults shown.
    LightDevice& light = bringUpOne("Halvo Vell");
    LightSettingsWindowController& window = m_rig.showSettings(light);
    GeneralDeviceSettingsViewController& tab = SettingsWindowRig::generalTab(window);
    const GeneralSettingsWidgets& w = tab.widgets();
    collapseEveryGeneralSection(tab.sections(), false);
    // Emits the combo box's signal for a choice by the user. Setting the current index from code
    // would not send activated(), so the tab would not react as it does to a real choice.
    w.powerOnBehaviorPopUp->activated(1);
    // Half as tall as the rows want.
    window.resize(window.width(), w.scrollArea->widget()->sizeHint().height() / 2);
    // The resize reaches the layout and the scroll bar through events, so the heights and the
    // scroll range are read only after these have been handled.
    QApplication::processEvents();

    QScrollBar* scrollBar = w.scrollArea->verticalScrollBar();
    EXPECT_GT(scrollBar->maximum(), 0);
    for (int index = 0; index < generalSettingsRowCount; ++index) {
        const QWidget* row = w.row(static_cast<Row>(index));
        if (!row->isHidden()) {
            // A row may be taller than it asks for but not shorter. Hidden rows are skipped
            // because the layout gives them no space.
            EXPECT_GE(row->height(), row->sizeHint().height()) << generalTabRowNames[index];
        }
    }
    // Scrolled to the end, the last row is in view.
    scrollBar->setValue(scrollBar->maximum());
    const QWidget* last = w.row(Row::hideDevice);
    // The row's rectangle is moved into the viewport's coordinates, and contains() asks for all of
    // it, so a last row cut off at the bottom edge fails too.
    const QRect inView(last->mapTo(w.scrollArea->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(w.scrollArea->viewport()->rect().contains(inView));
}

// The control a row's title names, as a screen reader finds it: the one the title's label is the label of.
QAccessibleInterface* controlTitled(const QWidget& row, const QString& title)
{
    // Looks at the row's direct children only, so a label nested inside one of the row's controls
    // is not mistaken for the title.
    for (QLabel* label : row.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->text() == title) {
            // Asked on the label, the Labelled relation gives the objects this label is the label
            // of. Exactly one is required: a title tied to nothing or to several controls gives
            // null, as does a row without that title, and the caller's single null check covers
            // all of these.
            const auto labelled = QAccessible::queryAccessibleInterface(label)->relations(QAccessible::Labelled);
            return labelled.size() == 1 ? labelled.first().first : nullptr;
        }
    }
    return nullptr;
}

// Checks accessibility in two passes per light: first the listed rows, where the title must lead
// to a focusable control of the expected role, then whatever else can take the keyboard focus.
// Three products are needed because no single one here shows all the rows: the white light has a
// temperature slider, the strip a colour picker, and the third the remote and LED rows.
TEST_F(GeneralSettingsTabTest, ScreenReadersFindEveryControlByItsTitleAndName)
{
    struct Titled {
        Row row;
        const char* title;
        QAccessible::Role role;
    };
    const struct {
        const char* product;
        std::vector<Titled> rows;
    } cases[] = {
        // A ring light with a battery.
        {"Halvo Vell",
         {{Row::name, "Name", QAccessible::EditableText},
          {Row::powerOnBehavior, "At Power On", QAccessible::ComboBox},
          {Row::defaultsTemperature, "Default Temperature", QAccessible::Slider},
          {Row::defaultsBrightness, "Default Brightness", QAccessible::Slider},
          {Row::energySavingLevel, "Start Saving At", QAccessible::ComboBox},
          {Row::energySavingBrightness, "Dim To", QAccessible::Slider},
          {Row::ipAddress, "IP Address", QAccessible::StaticText}}},
        {"Strano", {{Row::defaultsColorPicker, "Default Color", QAccessible::ColorChooser}}},
        {"Vantor Tavo",
         {{Row::maximumBrightness, "Maximum Brightness", QAccessible::StaticText},
          {Row::remoteStatus, "Remote", QAccessible::StaticText},
          {Row::wifiLEDBrightness, "Wi-Fi LED", QAccessible::Slider}}},
    };
    for (const auto& c : cases) {
        GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(bringUpOne(c.product));
        const GeneralSettingsWidgets& w = tab.widgets();
        collapseEveryGeneralSection(tab.sections(), false);
        // With the power-on defaults shown.
        w.powerOnBehaviorPopUp->activated(1);
        for (const Titled& titled : c.rows) {
            // A hidden row would make the checks below say nothing about what users meet, so the
            // row must be showing first.
            ASSERT_FALSE(w.row(titled.row)->isHidden()) << titled.title;
            const QAccessibleInterface* control = controlTitled(*w.row(titled.row), QString::fromUtf8(titled.title));
            ASSERT_NE(control, nullptr) << titled.title << " labels nothing";
            EXPECT_EQ(control->role(), titled.role) << titled.title;
            EXPECT_TRUE(control->state().focusable) << titled.title;
        }
        // Whatever takes the focus in the tab says what it is.
        for (QWidget* widget : tab.findChildren<QWidget*>()) {
            // isVisibleTo() leaves out widgets in hidden rows without needing the window on
            // screen. The focus policy is a set of bits, so masking with TabFocus also takes in
            // strong and wheel focus, while widgets focused by click alone are left out.
            if (widget->isVisibleTo(&tab) && (widget->focusPolicy() & Qt::TabFocus) != 0) {
                EXPECT_FALSE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty())
                    << c.product << ": " << widget->metaObject()->className() << " has no name";
            }
        }
    }
}

// Uses two lights that both have the battery section, so that the same row can be watched in both
// windows while a section button is worked in just one of them.
TEST_F(GeneralSettingsTabTest, SectionsStartAsStoredAndCollapseInEveryWindow)
{
    const QList<LightDevice*> lights = m_rig.lights().bringUpLights({"Halvo Vell", "Vantor Kesh"});
    GeneralDeviceSettingsViewController& first = m_rig.showGeneralTab(*lights[0]);
    GeneralDeviceSettingsViewController& second = m_rig.showGeneralTab(*lights[1]);
    // Nothing stored: the advanced section starts collapsed, the others expanded.
    EXPECT_TRUE(second.widgets().row(Row::ipAddress)->isHidden());
    EXPECT_FALSE(second.widgets().row(Row::studioMode)->isHidden());

    // The section buttons are indexed by the section's enum value. A checked button means an
    // expanded section.
    QToolButton* battery = first.widgets().sectionButtons[static_cast<std::size_t>(GeneralSettingsSection::battery)];
    ASSERT_TRUE(battery->isChecked());
    battery->click();
    EXPECT_TRUE(first.widgets().row(Row::studioMode)->isHidden());
    // The second window was not touched. It follows because the state belongs to the program and
    // not to one window, and its button must follow along with its rows.
    EXPECT_TRUE(second.widgets().row(Row::studioMode)->isHidden());
    EXPECT_FALSE(
        second.widgets().sectionButtons[static_cast<std::size_t>(GeneralSettingsSection::battery)]->isChecked());
    // The battery section is stored as a hidden flag, so collapsing it writes true. The advanced
    // section below has the opposite sense: there true means expanded. Mixing up the two would
    // turn a stored state around at the next start.
    EXPECT_TRUE(m_rig.lights().services().services.preferences.boolValue(DefaultsKey::batterySettingsHidden));

    // The advanced section is kept as its visibility.
    second.widgets().sectionButtons[static_cast<std::size_t>(GeneralSettingsSection::advanced)]->toggle();
    EXPECT_FALSE(first.widgets().row(Row::ipAddress)->isHidden());
    EXPECT_TRUE(m_rig.lights().services().services.preferences.boolValue(DefaultsKey::advancedSettingsVisible));
}

// Follows a change from the widget to the light's settings object and on to the simulated light.
// The settings object is read at once, while the simulated light's values are awaited.
TEST_F(GeneralSettingsTabTest, PowerOnDefaultsOfAWhiteLightReachTheLight)
{
    LightDevice& light = bringUpOne("Vantor");
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light);
    const GeneralSettingsWidgets& w = tab.widgets();
    EXPECT_TRUE(w.row(Row::defaultsTemperature)->isHidden());

    // The second item starts the light with the defaults, which shows them.
    w.powerOnBehaviorPopUp->activated(1);
    // The pop-up counts its items from 0 and the light its behaviours from 1: item 1 is stored as
    // 2 here, and item 0 as 1 at the end of the test.
    EXPECT_EQ(light.currentLightSettings()->powerOnBehavior(), 2);
    EXPECT_FALSE(w.row(Row::defaultsTemperature)->isHidden());
    EXPECT_TRUE(w.row(Row::defaultsColorPicker)->isHidden());
    EXPECT_FALSE(w.row(Row::defaultsBrightness)->isHidden());

    w.decreaseTemperatureButton->click(); // 213 - 20.1, truncated
    w.increaseBrightnessButton->click();  // 20 + 10
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/powerOnBehavior", 2));
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/powerOnTemperature", 192));
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/powerOnBrightness", 30));
    // The temperature slider follows, and the brightness track takes the white it shows there.
    EXPECT_NEAR(w.temperatureSlider->doubleValue(), (192.0 - 143.0) / 201.0, 1e-9);
    // The brightness track is tinted with the colour the temperature knob has at this position, so
    // the two sliders must agree on the same fraction.
    EXPECT_EQ(tab.powerOnRows().brightnessColor(), w.temperatureSlider->cell().knobColor((192.0 - 143.0) / 201.0));
    EXPECT_EQ(w.brightnessSlider->baseColor(), tab.powerOnRows().brightnessColor());

    w.powerOnBehaviorPopUp->activated(0);
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/powerOnBehavior", 1));
    // Leaving the defaults behaviour hides the rows again.
    EXPECT_TRUE(w.row(Row::defaultsTemperature)->isHidden());
}

// Plays the picker's two steps by hand: it asks the rows to normalize a picked colour, then
// reports the normalized colour as the change. The stored saturation must be the whole percent the
// first step showed, with no second rounding in between.
TEST_F(GeneralSettingsTabTest, APickedPowerOnColourReachesTheStripAsThePickerShowedIt)
{
    LightDevice& light = bringUpOne("Strano");
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light);
    const GeneralSettingsWidgets& w = tab.widgets();
    w.powerOnBehaviorPopUp->activated(1);
    EXPECT_FALSE(w.row(Row::defaultsColorPicker)->isHidden());
    EXPECT_TRUE(w.row(Row::defaultsTemperature)->isHidden());

    // The picker hands on the colour the tab said the light would store; what the light stores is exactly that,
    // whichever whole saturation it is (through QColor's 16-bit components, every other one used to lose 1 %).
    PowerOnSettingsRows& rows = tab.powerOnRows();
    // Each saturation is picked 0.4 % too high so that normalizing has something to do: 29 becomes
    // 0.294 and must be stored as 29. For 100 the sum passes 1, which fromHsvF does not accept,
    // hence the min. 100 must stay last, because the light is later awaited at that value.
    for (const int saturation : {29, 1, 57, 100}) {
        const QColor picked = QColor::fromHsvF(0.5f, std::min(1.0f, (saturation + 0.4f) / 100.0f), 0.8f);
        const std::optional<QColor> shown = rows.colorPickerNormalizeColor(w.colorPicker, picked);
        // The value is dereferenced next, so an empty result has to end the test here.
        ASSERT_TRUE(shown);
        rows.colorPickerDidChange(w.colorPicker, *shown);
        EXPECT_EQ(light.currentLightSettings()->powerOnSaturation(), saturation);
        // The picked hue of 0.5 is half of the 360 degrees.
        EXPECT_EQ(light.currentLightSettings()->powerOnHue(), 180);
    }
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/powerOnSaturation", 100));
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/powerOnHue", 180));
    // The picker leaves the default brightness alone; the colour written as a whole brings its own.
    EXPECT_EQ(simulatedOne().state(LightDocument::Settings).at("powerOnBrightness"), 20);
    // Setting the colour as a whole takes its value as the brightness: 0.6 arrives as 60.
    rows.setHueSaturationBasedColor(QColor::fromHsvF(0.25f, 0.5f, 0.6f));
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/powerOnBrightness", 60));
    EXPECT_EQ(w.brightnessSlider->baseColor(), QColor::fromHsvF(0.25f, 0.5f, 0.6f));
}

// Runs the step buttons near the ends of their ranges, where a full step would overshoot, and in
// the middle, where the rounding shows. The product is one with a Wi-Fi LED, so that the LED
// buttons can be worked too.
TEST_F(GeneralSettingsTabTest, EachStepKeepsItsValueInRange)
{
    // Raises the lower limit for brightness before the light is brought up. A step down from 20
    // would otherwise land on 10; with this limit it stops at 15.
    m_rig.lights().services().services.preferences.setValue(DefaultsKey::enforcedBrightnessMinimum, 15.0);
    LightDevice& light = bringUpOne("Vantor Tavo");
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light);
    const GeneralSettingsWidgets& w = tab.widgets();
    LightSettings& settings = workingSettings(light);

    // A value that a pair of step buttons changes, as the test sets and reads it.
    struct Stepped {
        std::function<void(double)> set;
        std::function<double()> get;
    };
    const Stepped hue{[&settings](double value) { settings.setPowerOnHue(value); },
                      [&settings] { return settings.powerOnHue(); }};
    const Stepped saturation{[&settings](double value) { settings.setPowerOnSaturation(value); },
                             [&settings] { return settings.powerOnSaturation(); }};
    const Stepped brightness{[&settings](double value) { settings.setPowerOnBrightness(value); },
                             [&settings] { return settings.powerOnBrightness(); }};
    // Temperatures are whole numbers in the settings, so the value is converted both ways. The
    // same goes for the LED brightness below.
    const Stepped temperature{[&settings](double value) { settings.setPowerOnTemperature(static_cast<int>(value)); },
                              [&settings] { return static_cast<double>(settings.powerOnTemperature()); }};
    const Stepped wifiLED{[&light](double value) { light.setWiFiLEDIndicatorBrightness(static_cast<int>(value)); },
                          [&light] { return static_cast<double>(light.wiFiLEDIndicatorBrightness()); }};
    // Each case is a start value, one click and the expected result. A temperature step is 20.1
    // with the fraction dropped: 200 goes down to 179.9, kept as 179, and up to 220.1, kept as
    // 220. From 150 the step would reach 129.9 and stops at 143. An LED step is 10: 12 would
    // become 2 and stops at 3, and 98 would become 108 and stops at 100. Hue ends at 1 going down,
    // while saturation goes to 0.
    const struct {
        const char* what;
        const Stepped& value;
        QToolButton* button;
        double from;
        double to;
    } stepCases[] = {
        {"hue up", hue, w.increaseHueButton, 355, 360},
        {"hue down", hue, w.decreaseHueButton, 5, 1},
        {"saturation up", saturation, w.increaseSaturationButton, 95, 100},
        {"saturation down", saturation, w.decreaseSaturationButton, 5, 0},
        {"brightness to the minimum", brightness, w.decreaseBrightnessButton, 20, 15},
        {"brightness up", brightness, w.increaseBrightnessButton, 95, 100},
        {"temperature down to the end", temperature, w.decreaseTemperatureButton, 150, 143},
        {"temperature up to the end", temperature, w.increaseTemperatureButton, 330, 344},
        {"temperature up at the end", temperature, w.increaseTemperatureButton, 344, 344},
        {"temperature down", temperature, w.decreaseTemperatureButton, 200, 179},
        {"temperature up", temperature, w.increaseTemperatureButton, 200, 220},
        // The LEDs never go below 3 %.
        {"LED down at 3 %", wifiLED, w.decreaseWiFiLEDBrightnessButton, 3, 3},
        {"LED down to 3 %", wifiLED, w.decreaseWiFiLEDBrightnessButton, 12, 3},
        {"LED up from 3 %", wifiLED, w.increaseWiFiLEDBrightnessButton, 3, 13},
        {"LED up to 100 %", wifiLED, w.increaseWiFiLEDBrightnessButton, 98, 100},
        {"LED up at 100 %", wifiLED, w.increaseWiFiLEDBrightnessButton, 100, 100},
    };
    for (const auto& c : stepCases) {
        // Writes the start value past the buttons, so no case depends on where the one before it
        // ended.
        c.value.set(c.from);
        c.button->click();
        EXPECT_EQ(c.value.get(), c.to) << c.what;
    }
    // Relies on the table ending with an LED case that leaves the brightness at 100.
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/ledIndicator/wifi/brightness", 100));
    // The slider shows the LED's brightness, and a drag of it reaches the LED.
    EXPECT_NEAR(w.wifiLEDBrightnessSlider->doubleValue(), 1.0, 1e-9);
    // Acts as a drag by the user, in the slider's own range of 0 to 1, so 0.42 is 42 %.
    w.wifiLEDBrightnessSlider->setDoubleValueByUser(0.42);
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/ledIndicator/wifi/brightness", 42));
}

// Covers how the energy saving controls depend on each other, and then what each of them writes to
// the light.
TEST_F(GeneralSettingsTabTest, EnergySavingReachesTheLight)
{
    LightDevice& light = bringUpOne("Halvo Vell");
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light);
    const GeneralSettingsWidgets& w = tab.widgets();

    // The light's 15 % is not among the levels offered: the default one shows, and nothing is written for it.
    QComboBox* levels = w.enerySavingMinimumLevelPopover;
    ASSERT_EQ(levels->count(), 5);
    EXPECT_EQ(tab.batteryAndLEDRows().energySavingMinimumBatteryLevel(), 20);
    EXPECT_EQ(levels->currentData().toInt(), 20);
    EXPECT_FALSE(levels->isEnabled());

    w.energySavingCheckBox->setChecked(true);
    EXPECT_TRUE(levels->isEnabled());
    // The list is addressed by the level stored with the item, not by its position, so the test
    // does not depend on the order of the levels.
    levels->activated(levels->findData(30));
    w.energySavingBrightnessCheckBox->setChecked(true);
    w.increaseEnergySavingBrightnessButton->click();
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/battery/energySaving/enable", 1));
    // No control for Wi-Fi is worked in this test, yet the light must hold this flag along with
    // the others.
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/battery/energySaving/disableWifi", 1));
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/battery/energySaving/minimumBatteryLevel", 30));
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/battery/energySaving/adjustBrightness/enable", 1));
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/battery/energySaving/adjustBrightness/brightness", 25));
    EXPECT_EQ(tab.batteryAndLEDRows().energySavingMinimumBatteryLevel(), 30);
    // Only a listed level is taken.
    tab.batteryAndLEDRows().setEnergySavingMinimumBatteryLevel(35);
    // 35 is not among the five levels, so the setter leaves the 30 chosen earlier in place.
    EXPECT_EQ(light.currentLightSettings()->energySavingMinimumBatteryLevel(), 30);
}

// Goes through three states in turn: on battery, where the request is refused; on the adapter
// without an agreeing answer; and on the adapter with one. In the first two the check box must go
// back to unchecked, since it shows what the light does and not what was clicked.
TEST_F(GeneralSettingsTabTest, StudioModeIsAskedForAndNeverTakenOnBattery)
{
    LightDevice& light = bringUpOne("Halvo Vell");
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light);
    QCheckBox* studio = tab.widgets().studioModeCheckBox;
    // The refusal below depends on the light starting out on its battery, so that is made certain
    // first.
    ASSERT_EQ(light.batteryInfo()->powerSource(), BatteryInfo::PowerSource::Battery);

    studio->setChecked(true);
    ASSERT_EQ(m_rig.alerts().alerts().size(), 1);
    const AlertPresenter::Alert& refused = m_rig.alerts().alerts().last().alert;
    EXPECT_EQ(refused.messageText.toStdString(), "Connect to Power Source");
    EXPECT_EQ(refused.informativeText.toStdString(), "Studio mode cannot be enabled while \"" +
                                                         light.name().toStdString() +
                                                         "\" is powered by battery. Please connect to a power source.");
    EXPECT_EQ(refused.style, AlertPresenter::Style::Critical);
    EXPECT_FALSE(studio->isChecked());
    EXPECT_FALSE(light.currentLightSettings()->bypassBattery());

    // On the adapter the user is asked; declining changes nothing, agreeing reaches the light.
    light.setBatteryInfo(BatteryInfo::fromJson(batteryInfoJson(1, 80)).take(), wholeRecordKey());
    studio->setChecked(true);
    ASSERT_EQ(m_rig.alerts().alerts().size(), 2);
    EXPECT_EQ(m_rig.alerts().alerts().last().alert.messageText.toStdString(), "Enable Studio Mode");
    // The order of the titles matters, since answers are given by button position: 0 is "Enable".
    EXPECT_EQ(m_rig.alerts().alerts().last().alert.buttonTitles,
              (QStringList{QStringLiteral("Enable"), QStringLiteral("Cancel")}));
    EXPECT_FALSE(studio->isChecked());
    EXPECT_FALSE(light.currentLightSettings()->bypassBattery());

    // The answer has to be waiting before the box is checked, because the question is asked and
    // answered within that call.
    m_rig.alerts().answerNextAlert({0, false});
    studio->setChecked(true);
    EXPECT_TRUE(studio->isChecked());
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/battery/bypass", 1));
    studio->setChecked(false);
    EXPECT_TRUE(m_rig.untilSetting(simulatedOne(), "/battery/bypass", 0));
    // The three alerts are the refusal and the two questions. Switching studio mode off asked
    // nothing.
    EXPECT_EQ(m_rig.alerts().alerts().size(), 3);
}

// Clicks the pairing button twice, first with the light failing the request and then with the
// light accepting it. The light may count as pairing only after the second.
TEST_F(GeneralSettingsTabTest, PairingIsMarkedOnlyOnceTheLightTookIt)
{
    LightDevice& light = bringUpOne("Vantor Tavo");
    SimulatedLight& simulated = simulatedOne();
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light);
    QPushButton* pair = tab.widgets().pairRemoteButton;
    EXPECT_EQ(pair->text(), QStringLiteral("Start Pairing\u2026"));

    // Makes the light answer the pairing request with an error. The fault is used up by the first
    // request, so the second click below gets through without removing it.
    simulated.faults().add(RequestMatch::to("PUT", QStringLiteral("/velbrin/ble/pairing")), Fault::withStatus(500));
    pair->click();
    // The button is disabled while the request is under way, so a second click cannot send
    // another. It must come back once the request has failed, or the user could not try again.
    EXPECT_FALSE(pair->isEnabled());
    ASSERT_TRUE(m_rig.lights().advanceUntil([this] { return !m_rig.alerts().alerts().isEmpty(); }));
    EXPECT_EQ(m_rig.alerts().alerts().last().alert.messageText.toStdString(), "Pairing Could Not Start");
    EXPECT_FALSE(light.isPairingRemote());
    EXPECT_TRUE(pair->isEnabled());

    // Forgets the failed request, so the count below covers the second click alone.
    simulated.clearRequests();
    pair->click();
    ASSERT_TRUE(m_rig.lights().advanceUntil([&light] { return light.isPairingRemote(); }));
    const QList<RecordedRequest> puts = simulated.requestsTo("PUT", QStringLiteral("/velbrin/ble/pairing"));
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts.first().body, QByteArray(R"({"bt-info":{"pairing":1}})"));
    // Still the one alert of the failed attempt: a successful start shows none.
    EXPECT_EQ(m_rig.alerts().alerts().size(), 1);
}

// A light that cannot be asked yet (it has no address) is not asked, and the click says so instead of doing nothing.
TEST_F(GeneralSettingsTabTest, PairingALightThatCannotBeAskedSaysSo)
{
    // The pairing controls belong to lights with a remote, so the light has to claim one.
    TestLight::Capabilities capabilities;
    capabilities.supportsRemoteControl = true;
    // The missing address is what this test is about: with no base URL there is nowhere to send
    // the request. The next line makes certain of it.
    TestLight light(m_rig.lights().management(), std::nullopt, capabilities);
    ASSERT_FALSE(light.baseURL().has_value());
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light);
    tab.widgets().pairRemoteButton->click();
    // The alert is there without any waiting, because no request is sent whose reply would have to
    // come first.
    ASSERT_EQ(m_rig.alerts().alerts().size(), 1);
    const AlertPresenter::Alert& alert = m_rig.alerts().alerts().first().alert;
    EXPECT_EQ(alert.messageText.toStdString(), "Pairing Could Not Start");
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("Lumidock cannot reach \"%1\" yet, so the request was not sent. Make sure it is "
                             "switched on and connected, then try again.")
                  .arg(light.name()));
    EXPECT_FALSE(light.isPairingRemote());
    // The button stays usable, so the user can try again once the light is reachable.
    EXPECT_TRUE(tab.widgets().pairRemoteButton->isEnabled());
}

// An LED's controls move only what the light's settings hold: until they list the LED (here they come without it),
// the slider and its buttons are disabled; once they do, a drag reaches the light.
TEST_F(GeneralSettingsTabTest, AnLEDsControlsWaitForItsEntryInTheLightsSettings)
{
    // The light is put together step by step instead of with bringUpOne(), because its settings
    // must lose the LED entry before the program first reads them.
    SimulatedLight& simulated =
        m_rig.lights().simulate(QStringLiteral("Vantor Tavo"), QStringLiteral("SN-1"), QStringLiteral("127.0.0.2"));
    m_rig.lights().addSimulation(simulated);
    Json settings = simulated.state(LightDocument::Settings);
    // Kept aside before the entry is erased, so that exactly the same entry can be put back later.
    const Json leds = settings.at("ledIndicator");
    settings.erase("ledIndicator");
    simulated.setState(LightDocument::Settings, settings);
    LightDevice& light = *LightRig::addLight(m_rig.lights().manager(), simulated, QStringLiteral("Light 1"));
    ASSERT_TRUE(m_rig.lights().untilListed(m_rig.lights().manager(), 1));
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light);
    const GeneralSettingsWidgets& w = tab.widgets();
    collapseEveryGeneralSection(tab.sections(), false);
    // The row shows although the settings lack the entry: the light's product decides about the
    // row, its settings about whether the controls work.
    ASSERT_FALSE(w.row(Row::wifiLEDBrightness)->isHidden());
    const QList<QWidget*> wifiControls = {w.decreaseWiFiLEDBrightnessButton, w.wifiLEDBrightnessSlider,
                                          w.increaseWiFiLEDBrightnessButton};
    for (const QWidget* control : wifiControls) {
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    }

    settings["ledIndicator"] = leds;
    simulated.setState(LightDocument::Settings, settings);
    // The program learns of the restored entry only when it reads the settings again, so the
    // controls are checked after that has happened.
    ASSERT_TRUE(m_rig.lights().advanceUntil([&light] { return light.hasWiFiLEDIndicatorSetting(); }));
    for (const QWidget* control : wifiControls) {
        EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
    }
    w.wifiLEDBrightnessSlider->setDoubleValueByUser(0.42);
    EXPECT_TRUE(m_rig.untilSetting(simulated, "/ledIndicator/wifi/brightness", 42));
}

// Starts with a remote already connected, checks the rows that exist only then, moves the target
// and finally unpairs.
TEST_F(GeneralSettingsTabTest, AConnectedRemoteShowsItsTargetAndUnpairs)
{
    // Its help on Auto mode shows too, with an address to open it under.
    m_rig.helpLinks().configure(ConfiguredHelpLinks::usable);
    LightDevice& light = bringUpOne("Vantor Tavo");
    SimulatedLight& simulated = simulatedOne();
    // Connected on the simulated side before the tab is shown. The light object learns of it
    // later, which is why the test waits before looking at the rows.
    SettingsWindowRig::connectRemote(simulated);
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light, true);
    const GeneralSettingsWidgets& w = tab.widgets();
    ASSERT_TRUE(m_rig.lights().advanceUntil([&light] { return light.isRemoteConnected(); }));

    for (const Row row : {Row::remotePairedButton, Row::remoteBrightness, Row::remoteFirmware}) {
        EXPECT_FALSE(w.row(row)->isHidden()) << generalTabRowNames[static_cast<int>(row)];
    }
    // Version first, then the build number in parentheses.
    EXPECT_EQ(w.remoteFirmwareLabel->text(), QStringLiteral("1.2 (12)"));
    EXPECT_EQ(w.remotePairingExplanationLabel->text(),
              QStringLiteral("The Pellix uses this Lux level to set the perfect brightness in Auto mode."));
    // This slider works in lux and not in a range of 0 to 1.
    EXPECT_EQ(w.targetLuxValueSlider->doubleValue(), 500);
    EXPECT_EQ(w.luxValueLabel->text(), RemoteControlAutoMode::localizedName(500));

    // The slider takes the steps of 20 lux only.
    w.targetLuxValueSlider->setDoubleValueByUser(613);
    EXPECT_TRUE(m_rig.untilSetting(simulated, "/remoteControl/autoMode/targetLuxValue", 620));
    EXPECT_EQ(w.luxValueLabel->text(), RemoteControlAutoMode::localizedName(620));

    EXPECT_EQ(w.pairRemoteButton->text(), QStringLiteral("Unpair"));
    w.pairRemoteButton->click();
    ASSERT_TRUE(m_rig.lights().advanceUntil([&light] { return !light.isRemotePaired(); }));
    // The last request counts here. It differs from the one that starts pairing only in the value
    // 0 instead of 1.
    const QList<RecordedRequest> puts = simulated.requestsTo("PUT", QStringLiteral("/velbrin/ble/pairing"));
    ASSERT_FALSE(puts.isEmpty());
    EXPECT_EQ(puts.last().body, QByteArray(R"({"bt-info":{"pairing":0}})"));
    EXPECT_TRUE(w.row(Row::remoteBrightness)->isHidden());
}

// Covers a new name and an emptied one. The light object takes the name as soon as Return is
// pressed; the simulated light's record follows and is awaited.
TEST_F(GeneralSettingsTabTest, RenamingReachesTheLight)
{
    LightDevice& light = bringUpOne("Vantor");
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light);
    QLineEdit* field = tab.widgets().nameTextField;
    // The light took the name it reports; its own name, the service's, is what an empty field stands for.
    EXPECT_EQ(field->text().toStdString(), light.name().toStdString());
    EXPECT_EQ(field->placeholderText().toStdString(), "Light 1");

    // Selecting the old name first makes the typing replace it instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Desk Left"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(light.name().toStdString(), "Desk Left");
    EXPECT_TRUE(m_rig.untilDocument(simulatedOne(), LightDocument::AccessoryInfo,
                                    [](const Json& info) { return info.value("displayName", "") == "Desk Left"; }));

    // An emptied name gives the light its own name back.
    field->clear();
    // Marks the text as edited by hand, since it was cleared from code and not by a user's keys.
    // The commit on Return then does not depend on how clear() leaves that flag.
    field->setModified(true);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(light.name().toStdString(), "Light 1");
    // The field must show the name that took effect and not stay empty.
    EXPECT_EQ(field->text().toStdString(), "Light 1");
}

// Combines ways of entering a name with ways of committing it, because text that does not come
// from the keyboard can pass by whatever notices typing. Each case uses a different name, so a
// name left over from an earlier case cannot satisfy the wait for the light.
TEST_F(GeneralSettingsTabTest, ANameReachesTheLightHoweverItIsEnteredAndCommitted)
{
    enum class Entry { Typed, ScreenReader, Pasted };
    enum class Commit { Return, FocusLeaves, WindowCloses };
    const struct {
        Entry entry;
        Commit commit;
        const char* name;
    } cases[] = {
        {Entry::Typed, Commit::Return, "Typed Return"},
        {Entry::ScreenReader, Commit::Return, "Reader Return"},
        {Entry::ScreenReader, Commit::FocusLeaves, "Reader Focus"},
        {Entry::ScreenReader, Commit::WindowCloses, "Reader Close"},
        {Entry::Pasted, Commit::FocusLeaves, "Pasted Focus"},
    };
    LightDevice& light = bringUpOne("Vantor");
    SimulatedLight& simulated = simulatedOne();
    // Cleared so that the check for identify requests at the end covers just what the cases below
    // cause.
    simulated.clearRequests();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        // Shown anew for each case, since every case ends with the window closed.
        LightSettingsWindowController& window = m_rig.showSettings(light);
        const GeneralSettingsWidgets& w = SettingsWindowRig::generalTab(window).widgets();
        SettingsNameField* field = w.nameTextField;
        // A field gets the focus only in the active window. The wait makes sure of it, since the
        // commit on losing focus means nothing if the field never had it.
        QApplication::setActiveWindow(&window);
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));

        switch (c.entry) {
        case Entry::Typed:
            field->selectAll();
            QTest::keyClicks(field, name);
            break;
        case Entry::ScreenReader: {
            // As a screen reader sets a text's contents: the whole text replaced through the editable text.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
            ASSERT_NE(accessible, nullptr);
            // The editable text interface is used on the next line, so a field that offers none
            // has to end the test here.
            ASSERT_NE(accessible->editableTextInterface(), nullptr);
            accessible->editableTextInterface()->replaceText(0, accessible->textInterface()->characterCount(), name);
            ASSERT_EQ(field->text(), name);
            break;
        }
        case Entry::Pasted:
            QGuiApplication::clipboard()->setText(name);
            field->selectAll();
            field->paste();
            break;
        }
        switch (c.commit) {
        case Commit::Return:
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_EQ(light.name(), name);
            break;
        case Commit::FocusLeaves:
            w.powerOnBehaviorPopUp->setFocus();
            // If the focus had stayed in the field, the name check below would not be testing this
            // way of committing.
            ASSERT_FALSE(field->hasFocus());
            EXPECT_EQ(light.name(), name);
            break;
        case Commit::WindowCloses:
            // The name is not checked here as in the other ways; the wait for the light's record
            // below shows that closing committed it.
            window.close();
            break;
        }
        EXPECT_TRUE(m_rig.untilDocument(simulated, LightDocument::AccessoryInfo,
                                        [&c](const Json& info) { return info.value("displayName", "") == c.name; }));
        window.close();
    }
    // Return in the window committed names only: no button took it.
    EXPECT_TRUE(simulated.requestsTo("POST", QStringLiteral("/velbrin/identify")).isEmpty());
}

// Return in a dialog can press a default button. Here the name field does not have the focus, so
// nothing else would consume the key on its way to such a button.
TEST_F(GeneralSettingsTabTest, ReturnOutsideTheNameFieldPressesNoButton)
{
    LightDevice& light = bringUpOne("Vantor");
    LightSettingsWindowController& window = m_rig.showSettings(light);
    simulatedOne().clearRequests();
    QTest::keyClick(SettingsWindowRig::generalTab(window).widgets().powerOnBehaviorPopUp, Qt::Key_Return);
    // Nothing is expected to happen, so time is given for a stray request to arrive before its
    // absence is checked. Without the wait the test would pass even if a button had been pressed.
    m_rig.lights().settleAfterReplies(light, std::chrono::seconds(2));
    EXPECT_TRUE(simulatedOne().requestsTo("POST", QStringLiteral("/velbrin/identify")).isEmpty());
    EXPECT_TRUE(window.isVisible());
}

// New battery information refreshes the tab while the user is in the middle of a name. The refresh
// must leave the unfinished text alone.
TEST_F(GeneralSettingsTabTest, ABatteryPollKeepsTheNameBeingTyped)
{
    LightDevice& light = bringUpOne("Halvo Vell");
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light);
    QLineEdit* field = tab.widgets().nameTextField;
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Half a na"));

    simulatedOne().setState(LightDocument::BatteryInfo, batteryInfoJson(2, 64));
    // The new level arrives with the light's next poll of its battery, hence the generous limit.
    // 64 can be held exactly as a float, so comparing with == is sound.
    ASSERT_TRUE(m_rig.lights().advanceUntil([&light] { return light.batteryInfo()->level() == 64.0F; },
                                            std::chrono::seconds(60)));
    EXPECT_EQ(field->text().toStdString(), "Half a na");
    EXPECT_EQ(tab.lightDevice(), &light);

    // Types on without touching the cursor, so this also shows that the refresh moved neither the
    // cursor nor the selection: "Half a na" and "me" must join into one name.
    QTest::keyClicks(field, QStringLiteral("me"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(light.name().toStdString(), "Half a name");
}

// Hiding is asked about twice, first without an agreeing answer queued, which must leave both the
// light and the check box as they were, and then with one.
TEST_F(GeneralSettingsTabTest, HidingAsksFirstAndSaysWhereToUndoIt)
{
    LightDevice& light = bringUpOne("Strano");
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light);
    QCheckBox* hide = tab.widgets().hideCheckBox;

    hide->setChecked(true);
    ASSERT_EQ(m_rig.alerts().alerts().size(), 1);
    EXPECT_EQ(m_rig.alerts().alerts().first().alert.messageText.toStdString(),
              "Hide \"" + light.name().toStdString() + "\"?");
    // It names the preferences' button that brings hidden lights back.
    const PreferencesViewController preferences(
        PreferencesServices{m_rig.interfaceServices(m_rig.alerts()), nullptr, nullptr, {}, {}});
    EXPECT_TRUE(m_rig.alerts().alerts().first().alert.informativeText.contains(
        QStringLiteral("\"%1\" in the Preferences").arg(preferences.resetHiddenDevicesButton()->text())));
    EXPECT_FALSE(light.hidden());
    EXPECT_FALSE(hide->isChecked());

    // Queues the first button as the answer to the next alert.
    m_rig.alerts().answerNextAlert({0, false});
    hide->setChecked(true);
    EXPECT_TRUE(light.hidden());
    EXPECT_TRUE(hide->isChecked());
    // The test has a single light, so with it hidden no visible one remains.
    EXPECT_TRUE(m_rig.lights().manager().visibleDevices().isEmpty());

    // Showing the light again takes effect at once, with no answer queued for it.
    hide->setChecked(false);
    EXPECT_FALSE(light.hidden());
}

// Sets up an available update for the lights of its tests. The update flow belongs to the rig and
// records which lights entered it and how, so a test can tell an update from the shipped image
// apart from one with a chosen file.
class GeneralSettingsFirmwareTest : public RigFixture<SettingsWindowRig> {
protected:
    void SetUp() override
    {
        // A newer image than any simulated light runs ships with the program.
        m_rig.lights().services().services.firmwareVersionReader = [](const QString&) {
            return std::optional<FirmwareVersionInfo>(FirmwareVersionInfo{QStringLiteral("9.0.0"), 900});
        };
    }

    // The image carries the same version and build as the reader in SetUp() reports, 9.0.0 and
    // 900, so that the announced update and the image agree.
    void shipImageFor(const LightDevice& light)
    {
        m_rig.shipFirmware(light, TestFirmwareImage::make(4096, {9, 0, 0}, 900));
    }
};

// The battery decides before any image is taken: the shipped one behind the update button, or a file chosen with
// "Force…".
TEST_F(GeneralSettingsFirmwareTest, EveryUpdateStartsOnlyWithEnoughBattery)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Halvo Vell"}).first();
    shipImageFor(light);
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(light);
    const GeneralSettingsWidgets& w = tab.widgets();
    EXPECT_FALSE(w.row(Row::availableFirmware)->isHidden());
    EXPECT_TRUE(w.updateFirmwareButton->isEnabled());
    EXPECT_TRUE(w.forceFirmwareUpdateButton->isEnabled());

    const struct {
        const char* way;
        QPushButton* button;
        // Refers to the flow's own list and does not copy it, so its size can be read before and
        // after a click.
        const QList<QPointer<LightDevice>>& entered;
    } ways[] = {{"shipped image", w.updateFirmwareButton, m_rig.firmwareFlow().started},
                {"chosen file", w.forceFirmwareUpdateButton, m_rig.firmwareFlow().chosen}};
    const struct {
        int powerSource;
        double level;
        // The limit itself is not enough: on battery 20 % is refused and 21 % starts. On the
        // adapter the level does not matter, so 5 % starts.
        bool starts;
    } cases[] = {{2, 20, false}, {2, 21, true}, {1, 5, true}};
    const std::string lowBatteryText = "Firmware cannot be updated when the battery level is below 20%. To continue, "
                                       "please connect \"" +
                                       light.name().toStdString() + "\" to a power source.";
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.way) + " at " + std::to_string(c.level));
            light.setBatteryInfo(BatteryInfo::fromJson(batteryInfoJson(c.powerSource, c.level)).take(),
                                 wholeRecordKey());
            // Alerts and entries pile up over all the cases, so each click is judged by how much
            // it adds.
            const qsizetype alertsBefore = m_rig.alerts().alerts().size();
            const qsizetype entriesBefore = way.entered.size();
            way.button->click();
            EXPECT_EQ(way.entered.size() - entriesBefore, c.starts ? 1 : 0);
            // Has to hold before the last alert is read below, or the text checked could be that
            // of an earlier case.
            ASSERT_EQ(m_rig.alerts().alerts().size() - alertsBefore, c.starts ? 0 : 1);
            if (!c.starts) {
                const AlertPresenter::Alert& low = m_rig.alerts().alerts().last().alert;
                EXPECT_EQ(low.messageText.toStdString(), "Low Battery");
                EXPECT_EQ(low.informativeText.toStdString(), lowBatteryText);
            }
        }
        // A light without battery information is not updated either.
        light.setBatteryInfo(nullptr, wholeRecordKey());
        const qsizetype entriesBefore = way.entered.size();
        way.button->click();
        EXPECT_EQ(way.entered.size(), entriesBefore) << way.way;
    }
    // The last build started must be that of the shipped image.
    EXPECT_EQ(m_rig.firmwareFlow().startedBuilds.last(), 900);
}

// The update button has two roles: a plain click takes the shipped image, and a click with Ctrl or
// Alt leads to choosing a file. The second half shows a light of the other brand, which must not
// be offered the update although the reader reports a newer version for it too.
TEST_F(GeneralSettingsFirmwareTest, CtrlOrAltChoosesTheImageAndTheOtherBrandIsNeverOffered)
{
    const QList<LightDevice*> lights = m_rig.lights().bringUpLights({"Vantor", "Oru Strano"});
    GeneralDeviceSettingsViewController& vantor = m_rig.showGeneralTab(*lights[0]);
    for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier}) {
        SCOPED_TRACE(modifier);
        const qsizetype chosenBefore = m_rig.firmwareFlow().chosen.size();
        QTest::mouseClick(vantor.widgets().updateFirmwareButton, Qt::LeftButton, modifier);
        // The application keeps the modifiers of the last input; what follows starts without them.
        QTest::mouseClick(vantor.widgets().ipAddressLabel, Qt::LeftButton);
        // Exactly one entry per click, so the plain click on the label must not have added
        // another. The assertion also guards the call to last() below.
        ASSERT_EQ(m_rig.firmwareFlow().chosen.size(), chosenBefore + 1);
        EXPECT_EQ(m_rig.firmwareFlow().chosen.last(), lights[0]);
    }

    GeneralDeviceSettingsViewController& oru = m_rig.showGeneralTab(*lights[1], true);
    // The answer of the tab, the row and the button are checked separately, because a hidden
    // button that is still enabled could be worked from code.
    EXPECT_FALSE(oru.isFirmwareUpdateAvailable());
    EXPECT_TRUE(oru.widgets().row(Row::availableFirmware)->isHidden());
    EXPECT_TRUE(oru.widgets().updateFirmwareButton->isHidden());
    EXPECT_FALSE(oru.widgets().updateFirmwareButton->isEnabled());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
