/*
 * Asks the static rules of DeviceRowDisplay for a light's tool tip, row kind, height, colours and
 * settings image, and checks that the row widget and the row maker agree with them. A test makes a
 * light, gives it accessory info or values through the fixture, adjusts single values, and then
 * compares the answers. Null lights, lights without values and missing controls go through the
 * same functions, to fix the fallbacks. The palette and the translator belong to the whole
 * application, so tests that change them put them back.
 */
#include "ui/devicerow/DeviceRowDisplay.h"
#include "tests/devices/light/TestLight.h"
#include "tests/support/LightRecords.h"
#include "tests/ui/devicerow/DeviceRowFixture.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/colorpicker/LumidockColorWell.h"
#include "ui/devicelist/PlainDeviceCell.h"
#include "ui/kit/Appearance.h"
#include "ui/sliders/ColorTemperatureSlider.h"

#include <QApplication>
#include <QTranslator>

#include <QSignalSpy>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Adds one two-step scene to the row fixture, which brings the lights, their values and the rows.
class DeviceRowDisplayTest : public DeviceRowFixture {
protected:
    // Red comes first and blue second, so a colour taken from any step but the first would show up
    // as wrong.
    static std::unique_ptr<LightScene> redScene()
    {
        SceneElement::List steps;
        steps.push_back(SceneElement::fromColor(Qt::red));
        steps.push_back(SceneElement::fromColor(Qt::blue));
        return std::make_unique<LightScene>(QStringLiteral("scene-1"), QStringLiteral("Red"), std::move(steps));
    }
};

// A change of the application's palette, undone at the end of the test.
class PaletteChange final {
public:
    // The palette to restore is read when the object is made, so it has to be made before the
    // test's first setPalette().
    PaletteChange() = default;
    // Being a destructor, this also runs when a failed ASSERT leaves the test early, and later
    // tests still start from the old palette.
    ~PaletteChange() { QApplication::setPalette(m_before); }
    PaletteChange(const PaletteChange&) = delete;
    PaletteChange& operator=(const PaletteChange&) = delete;

private:
    const QPalette m_before = QApplication::palette();
};

// The application's palette changes; the windows take it up from the event loop.
void turnTo(const QPalette& palette)
{
    // Rows without a window and rows inside one take the palette by different ways; running the
    // events afterwards lets both finish before the colours are read.
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
}

using RowKind = DeviceRowDisplay::RowKind;
// The expected heights are the class's own constants, so a redesign of a row does not break the
// table; what is checked is which constant a light gets.
constexpr int whiteRow = DeviceRowDisplay::whiteRowHeight;
constexpr int stripRow = DeviceRowDisplay::stripRowHeight;
constexpr int scenesRow = DeviceRowDisplay::stripWithScenesRowHeight;

// One light and what its row must show. The temperature mode is both given to the light and
// expected back from the rule; the other expectations follow from the type, the build and the
// power state.
struct FamilyCase {
    DeviceType type;
    // The firmware build number, which decides for some strips whether they have scenes.
    int build;
    bool on;
    const char* toolTip;
    bool temperatureMode;
    bool scenes;
    RowKind kind;
    int height;
};

// Each case is checked twice: first through the static rules, then on a real row given the same
// light, so that the two cannot drift apart.
TEST_F(DeviceRowDisplayTest, EachFamilyGetsItsControlsToolTipAndHeight)
{
    // Code57 stands on both sides of its limit: build 200 gives a strip row and build 230 a row
    // with scenes. Code206 has scenes at build 100 already, while Code54 at that same build has
    // none.
    const FamilyCase cases[] = {
        {DeviceType::Code53, 200, true, "Switch Vantor off", true, false, RowKind::white, whiteRow},
        {DeviceType::Code53, 200, false, "Switch Vantor on", true, false, RowKind::white, whiteRow},
        // The other white lights are classes of their own: they name their product.
        {DeviceType::Code200, 200, true, "Switch Vantor Vell off", true, false, RowKind::white, whiteRow},
        {DeviceType::Code201, 200, false, "Switch Halvo on", true, false, RowKind::white, whiteRow},
        // A Strano strip has scenes from build 229 on.
        {DeviceType::Code57, 200, true, "Switch Strano off", false, false, RowKind::strip, stripRow},
        {DeviceType::Code57, 230, false, "Switch Strano on", false, true, RowKind::stripWithScenes, scenesRow},
        {DeviceType::Code206, 100, true, "Switch Strano off", false, true, RowKind::stripWithScenes, scenesRow},
        {DeviceType::Code54, 100, true, "Switch Strano off", false, false, RowKind::strip, stripRow},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.toolTip);
        const auto light = makeLight(c.type);
        giveAccessoryInfo(*light, QStringLiteral("SER-1"), c.build);
        giveValues(*light, c.temperatureMode);
        // The tool tip names what a click will do, not the present state: a light that is on reads
        // "off".
        workingValues(*light).setLightIsOn(c.on);
        EXPECT_EQ(DeviceRowDisplay::powerButtonToolTip(light.get()), QString::fromUtf8(c.toolTip));
        EXPECT_EQ(DeviceRowDisplay::colorTemperatureMode(light.get()), c.temperatureMode);
        EXPECT_EQ(DeviceRowDisplay::showScenes(light.get()), c.scenes);
        EXPECT_EQ(DeviceRowDisplay::rowKind(*light), c.kind);
        EXPECT_EQ(DeviceRowDisplay::rowHeight(light.get()), c.height);

        // The row is never shown, so isVisible() would be false for its controls whatever the
        // light; isVisibleTo() tells whether they would show if the row did.
        const auto row = makeRow();
        row->setObjectValue(light.get());
        // Giving the row its light must also set its height, from the same rule as above.
        EXPECT_EQ(row->height(), c.height);
        EXPECT_EQ(row->widgets().temperatureLine->isVisibleTo(row.get()), c.temperatureMode);
        EXPECT_EQ(row->widgets().colorLine->isVisibleTo(row.get()), !c.temperatureMode);
        EXPECT_EQ(row->favoriteScenesStackView()->isVisibleTo(row.get()), c.scenes);
    }
    // A strip's favourite scenes take a line of their own.
    EXPECT_GT(scenesRow, stripRow);
}

// The row maker answers the list with the rule the rows follow: each light's row is the rich one for its kind, at
// the height the list counts for it; a light of no known family, and no light, get the plain row, which the list
// leaves out of its height.
TEST_F(DeviceRowDisplayTest, TheRowMakerGivesEachKindItsRowAndCountsItsLaidOutHeight)
{
    // The list takes its rows and their heights from this one object, so a height that differs
    // from the row's real one would leave gaps or overlaps.
    const DeviceCellMaker maker = VantorTableCellView::maker(rowServices());
    std::vector<std::unique_ptr<LightDevice>> lights;
    lights.push_back(makeLight(DeviceType::Code200));
    lights.push_back(makeLight(DeviceType::Code57));
    lights.push_back(makeLight(DeviceType::Code206));
    for (const auto& light : lights) {
        // At build 200 the Code57 strip is still without scenes, so the three lights cover a white
        // row, a strip row and a row with scenes.
        giveAccessoryInfo(*light, QStringLiteral("SER-1"), 200);
        // The mode follows the light's family, so a white light gets white values and a strip gets
        // colour values.
        giveValues(*light, DeviceRowDisplay::family(*light) == DeviceRowDisplay::Family::white);
    }
    // Parent and owner of the rows made in the loop. Declared after the lights, it is destroyed
    // before them, so those rows go while their lights still exist.
    QWidget table;
    for (const auto& light : lights) {
        SCOPED_TRACE(light->productTraits().className);
        TableCellView* row = maker.makeRow(light.get(), &table);
        ASSERT_NE(qobject_cast<VantorTableCellView*>(row), nullptr);
        EXPECT_EQ(row->parentWidget(), &table);
        row->setObjectValue(light.get());
        // Compared after the row has its light, because that is when it takes the height for the
        // light's kind.
        EXPECT_EQ(maker.rowHeight(*light), std::optional<int>(row->height()));
        EXPECT_EQ(maker.rowHeight(*light), DeviceRowDisplay::listedRowHeight(*light));
    }

    // A light of no product the program knows.
    LightDevice unknown(m_rig.management(),
                        NetService(QStringLiteral("Unknown"), QStringLiteral("_vlb._tcp."), QStringLiteral("local.")));
    // The two height functions part here: the maker answers nullopt, which keeps the row out of
    // the list's sum, while rowHeight() still gives a number.
    ASSERT_EQ(DeviceRowDisplay::rowKind(unknown), RowKind::plain);
    EXPECT_NE(qobject_cast<PlainDeviceCell*>(maker.makeRow(&unknown, &table)), nullptr);
    EXPECT_EQ(maker.rowHeight(unknown), std::nullopt);
    EXPECT_EQ(DeviceRowDisplay::rowHeight(&unknown), whiteRow) << "the rich row shows it as a white light";
    EXPECT_NE(qobject_cast<PlainDeviceCell*>(maker.makeRow(nullptr, &table)), nullptr);
}

// Answers every text with its comment, which tells the texts apart where their English reads the same.
class CommentTranslator final : public QTranslator {
public:
    // A text without a comment arrives with a null pointer here and gives a null string, for which
    // Qt falls back to the source text.
    QString translate(const char*, const char*, const char* disambiguation, int) const override
    {
        return QString::fromUtf8(disambiguation);
    }
    // A translator that has loaded no file counts as empty by default, although this one does
    // answer.
    bool isEmpty() const override { return false; }
};

// A first key light, the other white lights and the strips each have a text of their own for
// translators, which the English alone would not tell apart.
TEST_F(DeviceRowDisplayTest, TheFirstKeyLightAndTheStripsAreNamedInTheirFamilysTexts)
{
    CommentTranslator translator;
    QCoreApplication::installTranslator(&translator);
    const struct {
        DeviceType type;
        const char* comment;
    } cases[] = {
        {DeviceType::Code53, "Vantor power button tool tip if on"},
        {DeviceType::Code200, "Any light (Strano, Vantor, Vantor Vell, etc) power button tool tip if on"},
        {DeviceType::Code214, "Any light (Strano, Vantor, Vantor Vell, etc) power button tool tip if on"},
        {DeviceType::Code57, "Strano power button tool tip if on"},
        {DeviceType::Code54, "Strano power button tool tip if on"},
        {DeviceType::Code206, "Strano power button tool tip if on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const auto light = makeLight(c.type);
        // The strips get white-mode values too, so their text must come from the family and not
        // from the mode.
        giveValues(*light, true);
        workingValues(*light).setLightIsOn(true);
        EXPECT_EQ(DeviceRowDisplay::powerButtonToolTip(light.get()), QString::fromUtf8(c.comment));
    }
    QCoreApplication::removeTranslator(&translator);
}

// Asks the same light before and after it has values, then the answers for no light at all: white
// mode, no scenes and no disabled access.
TEST_F(DeviceRowDisplayTest, AnyOtherLightIsNamedByItsProductAndNothingWithoutValues)
{
    TestLight light(m_rig.management(), std::nullopt);
    EXPECT_EQ(DeviceRowDisplay::powerButtonToolTip(&light), std::nullopt);
    EXPECT_EQ(DeviceRowDisplay::powerButtonToolTip(nullptr), std::nullopt);
    // From here on the light has values, so the missing tool tip above becomes a text with the
    // light's type name.
    giveValues(light, true);
    EXPECT_EQ(DeviceRowDisplay::powerButtonToolTip(&light), QStringLiteral("Switch %1 off").arg(light.typeName()));
    // With neither a slider nor a picker to take a colour from, the plate is light grey and the
    // brightness track white.
    EXPECT_EQ(DeviceRowDisplay::powerPlateColor(&light, nullptr, nullptr), QColor(Qt::lightGray));
    EXPECT_EQ(DeviceRowDisplay::brightnessColor(&light, nullptr), QColor(Qt::white));
    EXPECT_TRUE(DeviceRowDisplay::colorTemperatureMode(nullptr));
    EXPECT_FALSE(DeviceRowDisplay::showScenes(nullptr));
    EXPECT_FALSE(DeviceRowDisplay::apiAccessDisabled(nullptr));
}

// The plate takes a white light's colour from the slider's knob and a strip's from the picker,
// unless a scene runs.
TEST_F(DeviceRowDisplayTest, ThePowerPlateTakesTheColourOfWhatTheLightShows)
{
    ColorTemperatureSlider slider;
    slider.setDoubleValue(0.0);
    const auto white = makeLight(DeviceType::Code53);
    giveValues(*white, true);
    EXPECT_EQ(DeviceRowDisplay::powerPlateColor(white.get(), &slider, nullptr), slider.cell().knobColor(0.0));
    EXPECT_EQ(DeviceRowDisplay::powerPlateColor(white.get(), nullptr, nullptr), QColor(Qt::lightGray));
    workingValues(*white).setLightIsOn(false);
    // A light that is off has no plate colour, yet its button must still get an icon.
    EXPECT_EQ(DeviceRowDisplay::powerPlateColor(white.get(), &slider, nullptr), std::nullopt);
    EXPECT_FALSE(DeviceRowDisplay::powerButtonIcon(white.get(), &slider, nullptr, nullptr).isNull());

    const auto strip = makeLight(DeviceType::Code57);
    giveValues(*strip, false, 30);
    LumidockColorPicker picker(m_rig.services().defaults.store());
    // The well's colour has value 0.3 and the light is given 30, but the plate is expected at
    // value 1.0: it keeps hue and saturation and drops the dimness.
    picker.colorWell()->setColor(QColor::fromHsvF(0.5F, 0.5F, 0.3F));
    const QColor fromPicker = *DeviceRowDisplay::powerPlateColor(strip.get(), nullptr, &picker);
    EXPECT_NEAR(fromPicker.hsvHueF(), 0.5, 0.01);
    EXPECT_NEAR(fromPicker.hsvSaturationF(), 0.5, 0.01);
    EXPECT_FLOAT_EQ(fromPicker.valueF(), 1.0F);

    // A running scene's first step wins, at full brightness whatever the light's.
    workingValues(*strip).setScene(redScene());
    // (Red is hue 1 in the light's units.)
    for (const QColor& colour : {*DeviceRowDisplay::powerPlateColor(strip.get(), nullptr, &picker),
                                 DeviceRowDisplay::brightnessColor(strip.get(), nullptr)}) {
        EXPECT_NEAR(colour.redF(), 1.0, 0.01);
        // The wider tolerance is for hue 1: at full saturation and value its green part is 1/60,
        // about 0.017, which 0.01 would refuse.
        EXPECT_NEAR(colour.greenF(), 0.0, 0.02);
        EXPECT_NEAR(colour.blueF(), 0.0, 0.01);
    }
}

TEST_F(DeviceRowDisplayTest, ColoursFollowTheLightsUnits)
{
    const auto strip = makeLight(DeviceType::Code57);
    giveValues(*strip, false, 50, 200, 120, 100);
    // Brightness 50 of 100 becomes value 0.5, and hue 120 of 360 degrees becomes a third.
    const QColor track = DeviceRowDisplay::brightnessColor(strip.get(), nullptr);
    EXPECT_NEAR(track.valueF(), 0.5, 0.01);
    EXPECT_NEAR(track.hsvHueF(), 120.0 / 360.0, 0.01);
    const std::optional<QColor> colour = DeviceRowDisplay::hueSaturationBasedColor(strip.get());
    ASSERT_TRUE(colour.has_value());
    EXPECT_NEAR(colour->valueF(), 0.5, 0.01);

    // In white mode the light has no colour, so the picker keeps the one it shows.
    workingValues(*strip).setTemperatureBased(true);
    EXPECT_EQ(DeviceRowDisplay::hueSaturationBasedColor(strip.get()), std::nullopt);

    ColorTemperatureSlider slider;
    const auto white = makeLight(DeviceType::Code53);
    giveValues(*white, true, 50, 143);
    EXPECT_EQ(DeviceRowDisplay::brightnessColor(white.get(), &slider), slider.cell().knobColor(0.0));
    EXPECT_EQ(DeviceRowDisplay::brightnessColor(white.get(), nullptr), QColor(Qt::white));
}

// The image depends on comparing the light's build with the newest known one, so it needs both.
TEST_F(DeviceRowDisplayTest, TheSettingsImageMarksAnAvailableUpdate)
{
    // Offers build 300 whatever it is asked for. The light gets build 250 below, so an update is
    // due; before it has a build there is nothing to compare and the plain image stays.
    m_rig.services().services.firmwareVersionReader = [](const QString&) {
        return std::optional<FirmwareVersionInfo>(FirmwareVersionInfo{QStringLiteral("2.0.0"), 300});
    };
    const auto light = makeLight(DeviceType::Code53);
    EXPECT_EQ(DeviceRowDisplay::deviceSettingsButtonImageName(light.get()), QStringLiteral("devicesettings"));
    giveAccessoryInfo(*light, QStringLiteral("SER-2"), 250);
    EXPECT_EQ(DeviceRowDisplay::deviceSettingsButtonImageName(light.get()), QStringLiteral("devicesettings_update"));
    EXPECT_EQ(DeviceRowDisplay::deviceSettingsButtonImageName(nullptr), QStringLiteral("devicesettings"));
}

// A row made in the light look turns dark with the application, as when the desktop changes its scheme while the
// list shows, and back: its card and fields keep their shade apart from the window in either. In a window, as the
// lists show it, the row hears of the change only through the window's palette.
TEST_F(DeviceRowDisplayTest, TheRowTurnsWithTheApplicationsPalette)
{
    const PaletteChange change;
    const QPalette dark = Appearance::darkPalette();
    for (const bool inWindow : {false, true}) {
        SCOPED_TRACE(inWindow ? "in a window" : "on its own");
        // Set before the row is made, so that each round starts with a row built in the light
        // look, also after the dark one.
        QApplication::setPalette(Appearance::lightPalette());
        QWidget window;
        const auto row = makeRow();
        if (inWindow) {
            // The window now owns the row as well as the pointer does. The row is declared later
            // and so destroyed first, which takes it out of the window's children and avoids a
            // second delete.
            row->setParent(&window);
        }
        const QColor lightCard = row->palette().color(QPalette::Window);
        // Without a light card to begin with, the dark check below would prove no change.
        ASSERT_GT(lightCard.lightness(), 128);

        turnTo(dark);
        EXPECT_LT(row->palette().color(QPalette::Window).lightness(), 128);
        EXPECT_NE(row->palette().color(QPalette::Window), dark.color(QPalette::Window));
        // The fields take the dark palette's button colour, which sets them apart from the card.
        EXPECT_EQ(row->palette().color(QPalette::Base), dark.color(QPalette::Button));
        EXPECT_EQ(row->palette().color(QPalette::WindowText), dark.color(QPalette::WindowText));

        turnTo(Appearance::lightPalette());
        // Must be exactly the first shade: one worked out from the row's previous colour instead
        // of the application's palette would drift with each change.
        EXPECT_EQ(row->palette().color(QPalette::Window), lightCard);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
