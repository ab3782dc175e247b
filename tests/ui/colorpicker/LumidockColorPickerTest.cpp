/*
 * Runs the whole colour picker as a user would, with clicks, drags and keys, and watches its
 * delegate, its stored settings, its pixels and what it tells assistive tools. A light's
 * identifier gives the picker a mode; until then it picks nothing. A press in the field is turned
 * into a colour, offered to the delegate for normalising and then reported to it, while setColor
 * moves the marker from outside. The colour well keeps the owner's colour apart from the marker,
 * so tests that need both set both.
 */
#include "ui/colorpicker/LumidockColorPicker.h"
#include "foundation/colour/ColourHelpers.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/ui/AccessibleEventRecorder.h"
#include "tests/support/ui/ThemePalettes.h"
#include "tests/support/ui/WidgetInput.h"
#include "ui/colorpicker/ColorPickerButton.h"
#include "ui/colorpicker/LumidockColorPickerDelegate.h"
#include "ui/colorpicker/LumidockColorWell.h"
#include "ui/kit/ColorContrast.h"

#include <QAccessible>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

using PickerType = LumidockColorPicker::PickerType;

// Records what the picker reports; optionally answers a normalised colour and does something while it is told of a
// picked colour.
class RecordingDelegate : public QObject, public LumidockColorPickerDelegate {
public:
    void colorPickerDidChange(LumidockColorPicker* picker, const QColor& color) override
    {
        // Recorded before the callback runs, so the pick is in the list whatever the callback does
        // to the picker.
        picked.append(color);
        // Most tests leave the callback unset, and calling an empty std::function throws.
        if (whileChanging) {
            whileChanging(picker);
        }
    }
    std::optional<QColor> colorPickerNormalizeColor(LumidockColorPicker* /*picker*/, const QColor& color) override
    {
        normalised.append(color);
        return normalisedAnswer;
    }

    QList<QColor> picked;
    QList<QColor> normalised;
    // Left empty, it lets the picked colour through as it is; tests that read a saturation from
    // `picked` count on that.
    std::optional<QColor> normalisedAnswer;
    std::function<void(LumidockColorPicker*)> whileChanging;
};

// A picker 239 x 80: a field 200 x 80 at the top left, whose top edge is saturation 1.
class ColorPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_picker.resize(239, 80);
        m_picker.setDelegate(&m_delegate);
        m_picker.show();
        // Mouse, focus and drawing checks need a window that is really on show. A failure here
        // keeps the test's body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_picker));
    }

    void useMode(PickerType type)
    {
        // The identifier comes first, because a picker without a light has no known mode. With an
        // empty store it starts in RGB, so a click is needed for temperature, or when an earlier
        // call left the other mode.
        m_picker.setDeviceIdentifier(QStringLiteral("SIM53-7"));
        if (m_picker.type() != type) {
            QTest::mouseClick(type == PickerType::rgb ? m_picker.rgbButton() : m_picker.temperatureButton(),
                              Qt::LeftButton);
        }
        ASSERT_EQ(m_picker.type(), type);
    }

    // Declared ahead of the picker, which is built on its store. Members are destroyed in reverse,
    // so the store and the delegate both outlive the picker.
    TestDefaultsStore m_defaults;
    RecordingDelegate m_delegate;
    LumidockColorPicker m_picker{m_defaults.store()};
};

// The keyboard's focus on the field is marked along its edges, where the field shows every hue at full saturation along
// its top: the mark stands out from what it lies on all the way round, on both themes (drawn straight on the field, it
// stood at 1:1 where the field shows the focus colour's own hue).
TEST_F(ColorPickerTest, TheFocusMarkStandsOutFromWhatItLiesOnAlongTheWholeField)
{
    useMode(PickerType::rgb);
    for (const ThemePalette& theme : themePalettes()) {
        SCOPED_TRACE(theme.name.toStdString());
        applyThemePalette(theme.palette);
        // Handles whatever the palette change has posted, so the picker is drawn in the new theme.
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(WidgetInput::showActive(m_picker));
        // The tab reason makes this the keyboard's focus, which is the kind the mark is for. The
        // window has to be active first, or hasFocus() stays false.
        m_picker.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(m_picker.hasFocus());
        const QImage drawn = m_picker.grab().toImage();
        // The mark's outer row, and the row just inside it that it lies on; the rounded corners are left out.
        double least = 21;
        for (int x = 8; x < 192; ++x) {
            // The smallest ratio along the row is kept, starting from 21, the highest there is, so
            // a single weak column is enough to fail.
            least = std::min(least, ColorContrast::ratio(drawn.pixelColor(x, 0), drawn.pixelColor(x, 3)));
        }
        EXPECT_GE(least, ColorContrast::leastForMarks);
        // Lets the next theme's round give the focus anew, again with the tab reason.
        m_picker.clearFocus();
    }
}

TEST_F(ColorPickerTest, ModeIsKeptPerLightAndPlace)
{
    struct Case {
        std::optional<QString> suffix;
        QString key;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("colorPickerType-SN 1")},
        {QStringLiteral("default"), QStringLiteral("colorPickerType-default-SN 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // A picker of its own for each case, so no mode is carried over from the case before.
        LumidockColorPicker picker(m_defaults.store());
        picker.setDefaultsKeySuffix(c.suffix);
        picker.setDeviceIdentifier(QStringLiteral("SN 1"));
        QTest::mouseClick(picker.temperatureButton(), Qt::LeftButton);
        // The serial number is percent-encoded in the key.
        QString key = c.key;
        // The space is the one character in these keys that encoding changes, so the second case
        // looks for colorPickerType-default-SN%201.
        key.replace(QStringLiteral(" "), QStringLiteral("%20"));
        // Temperature is stored as 2, the value the next test reads back.
        EXPECT_EQ(m_defaults.store().value(key).toInt(), 2);
    }
}

TEST_F(ColorPickerTest, StoredModeReadsAsTemperatureOnlyForTwo)
{
    struct Case {
        QVariant stored;
        PickerType expected;
    };
    // The text \"2\" counts as the number. Another number, a word or no value at all falls back to
    // RGB.
    const Case cases[] = {
        {2, PickerType::temperature},  {QStringLiteral("2"), PickerType::temperature},
        {0, PickerType::rgb},          {1, PickerType::rgb},
        {7, PickerType::rgb},          {QStringLiteral("temperature"), PickerType::rgb},
        {QVariant(), PickerType::rgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // Written before the picker gets its identifier, since that is when the stored mode is
        // read.
        m_defaults.store().setValue(QStringLiteral("colorPickerType-L1"), c.stored);
        LumidockColorPicker picker(m_defaults.store());
        picker.setDeviceIdentifier(QStringLiteral("L1"));
        EXPECT_EQ(picker.type(), c.expected);
        EXPECT_EQ(picker.rgbButton()->isSelected(), c.expected == PickerType::rgb);
        EXPECT_EQ(picker.temperatureButton()->isSelected(), c.expected == PickerType::temperature);
    }
    // No light means no mode at all, not the RGB fallback that a light without a stored value
    // gets.
    LumidockColorPicker withoutLight(m_defaults.store());
    withoutLight.setDeviceIdentifier(std::nullopt);
    EXPECT_EQ(withoutLight.type(), PickerType::unknown);
    EXPECT_EQ(withoutLight.storedPickerType(), PickerType::unknown);
}

TEST_F(ColorPickerTest, KnownModeIsKeptOnAnotherLight)
{
    // Alone, light B would open in RGB, as its stored 1 reads that way. Coming from A, the picker
    // already has a mode and keeps it, so a stored mode does not override one that is known.
    // useMode leans on this when it sets the same identifier again.
    m_defaults.store().setValue(QStringLiteral("colorPickerType-A"), 2);
    m_defaults.store().setValue(QStringLiteral("colorPickerType-B"), 1);
    m_picker.setDeviceIdentifier(QStringLiteral("A"));
    m_picker.setDeviceIdentifier(QStringLiteral("B"));
    EXPECT_EQ(m_picker.type(), PickerType::temperature);
}

TEST_F(ColorPickerTest, PressesPickSaturationUpTheFieldAndNothingInTheStrip)
{
    useMode(PickerType::rgb);
    // x 220 is past the field's 200 and within the strip on the right, where a press means
    // nothing.
    QTest::mouseClick(&m_picker, Qt::LeftButton, {}, QPoint(220, 40));
    EXPECT_TRUE(m_delegate.picked.isEmpty());

    // (QTest takes the point (0, 0) for the widget's centre.)
    QTest::mouseClick(&m_picker, Qt::LeftButton, {}, QPoint(5, 0));
    QTest::mouseClick(&m_picker, Qt::LeftButton, {}, QPoint(5, 80));
    ASSERT_EQ(m_delegate.picked.size(), 2);
    // Widget y counts down and the field's y counts up, so the press at 0 is at the top with
    // saturation 1, and the one at 80 is at the bottom with saturation 0. The marker stays at the
    // second press, 5 + 0.5 and 0 + 0.5.
    EXPECT_NEAR(m_delegate.picked[0].hsvSaturationF(), 1.0, 1e-3);
    EXPECT_NEAR(m_delegate.picked[1].hsvSaturationF(), 0.0, 1e-3);
    EXPECT_EQ(m_picker.colorPoint(), QPointF(5.5, 0.5));
}

TEST_F(ColorPickerTest, PickedColourGoesThroughNormalisation)
{
    useMode(PickerType::temperature);
    m_delegate.normalisedAnswer = QColor(Qt::yellow);
    QTest::mouseClick(&m_picker, Qt::LeftButton, {}, QPoint(100, 40));
    ASSERT_EQ(m_delegate.picked.size(), 1);
    EXPECT_EQ(m_delegate.picked[0], QColor(Qt::yellow));
    // The answer replaces the reported colour but does not move the marker, which stays at the
    // press, 100 + 0.5. The -1 is the mark of temperature mode.
    EXPECT_EQ(m_picker.colorPoint(), QPointF(100.5, -1));
}

TEST_F(ColorPickerTest, SetColorWhileTheDelegateHandlesAPickIsIgnored)
{
    useMode(PickerType::rgb);
    // Stands for an owner that sends each reported colour straight back. If the picker took it,
    // the marker would jump away from the pointer in the middle of a pick.
    m_delegate.whileChanging = [](LumidockColorPicker* picker) { picker->setColor(Qt::blue, true, false); };
    QTest::mouseClick(&m_picker, Qt::LeftButton, {}, QPoint(20, 10));
    // The place of the press: 20 + 0.5 across and 80 - 10 + 0.5 = 70.5 up.
    EXPECT_EQ(m_picker.colorPoint(), QPointF(20.5, 70.5));
    // Afterwards the same call moves the marker.
    m_picker.setColor(Qt::blue, true, false);
    EXPECT_NE(m_picker.colorPoint(), QPointF(20.5, 70.5));
}

TEST_F(ColorPickerTest, SetColorChangesTheModeWhereAllowed)
{
    const QColor warmWhite = QColor::fromHsvF(40.0f / 360, 0.3f, 1);
    const QColor blue = QColor::fromHsvF(0.65f, 1, 1);
    struct Case {
        const char* name;
        PickerType from;
        QColor color;
        bool allowTypeChange;
        bool preferTemperature;
        PickerType expected;
    };
    // Going to temperature needs both flags and a colour that lies on the strip. Going back to RGB
    // needs a colour off the strip and the permission to change; the preference does not hold it
    // back. Without permission the mode stays, whatever the colour.
    const Case cases[] = {
        {"warm white, preferred", PickerType::rgb, warmWhite, true, true, PickerType::temperature},
        {"warm white, not preferred", PickerType::rgb, warmWhite, true, false, PickerType::rgb},
        {"warm white, no change allowed", PickerType::rgb, warmWhite, false, true, PickerType::rgb},
        {"blue leaves temperature", PickerType::temperature, blue, true, false, PickerType::rgb},
        {"blue leaves temperature, preferred", PickerType::temperature, blue, true, true, PickerType::rgb},
        {"blue, no change allowed", PickerType::temperature, blue, false, false, PickerType::temperature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the starting mode anew, because the case before may have left the picker in the
        // other one.
        useMode(c.from);
        m_picker.setColor(c.color, c.allowTypeChange, c.preferTemperature);
        EXPECT_EQ(m_picker.type(), c.expected);
        // The sign of y tells the markers apart: negative for the temperature bar, zero or more in
        // the RGB field. Even the blue that may not change the mode is shown on the bar.
        EXPECT_EQ(m_picker.colorPoint().y() < 0, c.expected == PickerType::temperature);
    }
}

TEST_F(ColorPickerTest, DeviceConfigurationChangesShowOnlyColourChanges)
{
    useMode(PickerType::rgb);
    const QPointF before = m_picker.colorPoint();
    // The two calls differ in the last argument alone: false must leave the marker where it is,
    // true moves it to the blue.
    m_picker.setColorFromDeviceConfigurationChanged(Qt::blue, false, false);
    EXPECT_EQ(m_picker.colorPoint(), before);
    m_picker.setColorFromDeviceConfigurationChanged(Qt::blue, false, true);
    EXPECT_NE(m_picker.colorPoint(), before);
}

TEST_F(ColorPickerTest, SwitchingModeByButtonHidesTheOtherModesMarker)
{
    // The darkest value drawn around the marker's place: the marker is a dark stroke, both fields are bright there.
    const auto darkestAroundMarker = [this](QPointF marker) {
        const QImage image = m_picker.grab(QRect(0, 0, 200, 80)).toImage();
        // Image rows count down and the marker's y counts up, so y is turned over before pixels
        // are read.
        const QPoint centre(static_cast<int>(marker.x()), static_cast<int>(80 - marker.y()));
        double darkest = 1.0;
        for (int dx = -3; dx <= 3; ++dx) {
            for (int dy = -3; dy <= 3; ++dy) {
                darkest = std::min(darkest, static_cast<double>(image.pixelColor(centre + QPoint(dx, dy)).valueF()));
            }
        }
        return darkest;
    };
    useMode(PickerType::rgb);
    m_picker.setColor(QColor::fromHsvF(0.33f, 0.5f, 1), false, false);
    const QPointF marker = m_picker.colorPoint();
    // Saturation 0.5 puts the marker at 40 + 0.5, halfway up and far from every edge, so the 7 x 7
    // square read around it stays inside the image.
    ASSERT_EQ(marker.y(), 40.5);
    // First shows that the method does find a drawn marker; without that, the bright result after
    // the switch would prove little.
    EXPECT_LT(darkestAroundMarker(marker), 0.7);

    QTest::mouseClick(m_picker.temperatureButton(), Qt::LeftButton);
    EXPECT_EQ(m_picker.type(), PickerType::temperature);
    // Switching by button does not place the marker anew: the point keeps its RGB place and its
    // positive y until a colour is picked or set.
    EXPECT_EQ(m_picker.colorPoint(), marker);
    // The square is drawn only in RGB mode, the bar only for a negative y: the field shows no marker.
    EXPECT_GT(darkestAroundMarker(marker), 0.8);
}

// At an edge of the field (full saturation at the top, red at the left) the marker is drawn as whole as in the middle
// of the field, and inside it.
TEST_F(ColorPickerTest, MarkerAtAnEdgeOfTheFieldIsDrawnWhole)
{
    const QRect field(0, 0, 200, 80);
    // The dark marker's pixels around the marker's place: the field is bright everywhere at full brightness.
    const auto drawnMarker = [this, field] {
        const QImage image = m_picker.grab(field).toImage();
        const QPointF marker = m_picker.colorPoint();
        const QPoint centre(static_cast<int>(marker.x()), static_cast<int>(field.height() - marker.y()));
        QRect drawn;
        for (int dx = -6; dx <= 6; ++dx) {
            for (int dy = -6; dy <= 6; ++dy) {
                const QPoint point = centre + QPoint(dx, dy);
                // Around a marker at an edge, part of the 13 x 13 square lies outside the image,
                // and those places are skipped.
                if (image.rect().contains(point) && image.pixelColor(point).valueF() < 0.7) {
                    // Uniting with the empty rectangle gives the single pixel, so the box grows
                    // from the first dark pixel to enclose them all.
                    drawn |= QRect(point, QSize(1, 1));
                }
            }
        }
        return drawn;
    };
    useMode(PickerType::rgb);
    m_picker.setColor(QColor::fromHsvF(0.33f, 0.5f, 1), false, false);
    // The whole marker's size, measured where no edge can cut it, is what the edge cases are held
    // against.
    const QRect inTheMiddle = drawnMarker();
    ASSERT_FALSE(inTheMiddle.isEmpty());

    const struct {
        const char* edge;
        QColor colour;
    } cases[] = {
        {"top", QColor::fromHsvF(0.33f, 1, 1)},
        {"left", QColor::fromHsvF(0, 0.5f, 1)},
        {"top left", QColor::fromHsvF(0, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        m_picker.setColor(c.colour, false, false);
        const QRect drawn = drawnMarker();
        // A marker cut off by the edge would give a smaller box. An equal size within the field
        // means it is drawn moved inwards, although its point stays at the edge.
        EXPECT_EQ(drawn.size(), inTheMiddle.size());
        EXPECT_TRUE(field.contains(drawn));
    }
}

TEST_F(ColorPickerTest, DragsPickAlongTheBorderAndDragsFromOutsidePickNothing)
{
    useMode(PickerType::rgb);
    QTest::mousePress(&m_picker, Qt::LeftButton, {}, QPoint(100, 40));
    QTest::mouseMove(&m_picker, QPoint(600, -200));
    QTest::mouseRelease(&m_picker, Qt::LeftButton, {}, QPoint(600, -200));
    // One pick for the press and one for the move; the release adds none. The move to (600, -200)
    // is held to the field's top right corner, (200, 80), and the marker adds 0.5 to each.
    ASSERT_EQ(m_delegate.picked.size(), 2);
    EXPECT_EQ(m_picker.colorPoint(), QPointF(200.5, 80.5));
    EXPECT_NEAR(m_delegate.picked[1].hsvSaturationF(), 1.0, 1e-3);

    m_delegate.picked.clear();
    // This drag starts in the strip at x 225. Where the press was decides, so moving into the
    // field later picks nothing.
    QTest::mousePress(&m_picker, Qt::LeftButton, {}, QPoint(225, 40));
    QTest::mouseMove(&m_picker, QPoint(100, 40));
    QTest::mouseRelease(&m_picker, Qt::LeftButton, {}, QPoint(100, 40));
    EXPECT_TRUE(m_delegate.picked.isEmpty());
}

TEST_F(ColorPickerTest, KeyboardMovesTheMarkerAndPicks)
{
    useMode(PickerType::temperature);
    m_picker.setFocus();
    // Gives the keys a known place to start from: 100.5.
    QTest::mouseClick(&m_picker, Qt::LeftButton, {}, QPoint(100, 40));
    QTest::keyClick(&m_picker, Qt::Key_Right);
    // An arrow key moves by 1, and by 10 with Shift: 100.5 + 1 = 101.5, then 101.5 - 10 = 91.5.
    // Each step is also reported, so with the click there are three picks.
    EXPECT_EQ(m_picker.colorPoint(), QPointF(101.5, -1));
    QTest::keyClick(&m_picker, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(m_picker.colorPoint(), QPointF(91.5, -1));
    EXPECT_EQ(m_delegate.picked.size(), 3);
}

TEST_F(ColorPickerTest, UnknownModeDrawsAndPicksNothing)
{
    // useMode is not called, so the picker has no light and no mode, and neither the mouse nor the
    // keyboard may pick.
    QTest::mouseClick(&m_picker, Qt::LeftButton, {}, QPoint(100, 40));
    QTest::keyClick(&m_picker, Qt::Key_Right);
    EXPECT_EQ(m_picker.type(), PickerType::unknown);
    EXPECT_TRUE(m_delegate.picked.isEmpty());
}

TEST_F(ColorPickerTest, WithoutADelegateAPickStillMovesTheMarker)
{
    useMode(PickerType::rgb);
    {
        // Destroyed at the end of the block while still set as the delegate; the picker has to
        // notice, as a pick afterwards would otherwise call an object that is gone.
        RecordingDelegate shortLived;
        m_picker.setDelegate(&shortLived);
    }
    EXPECT_EQ(m_picker.delegate(), nullptr);
    QTest::mouseClick(&m_picker, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(m_picker.colorPoint(), QPointF(50.5, 60.5));
}

TEST_F(ColorPickerTest, WellShowsTheOwnersColourAtFullBrightnessAndIgnoresClicks)
{
    // A dark colour, at a fifth of full brightness. The picker hands it back unchanged, while the
    // well shows it at value 1 with the same hue and saturation, so a dim light's colour can still
    // be told.
    m_picker.colorWell()->setColor(QColor::fromHsvF(0.3f, 0.6f, 0.2f));
    EXPECT_EQ(m_picker.color(), QColor::fromHsvF(0.3f, 0.6f, 0.2f));
    const QColor shown = m_picker.colorWell()->displayColor();
    EXPECT_NEAR(shown.valueF(), 1.0, 1e-3);
    EXPECT_NEAR(shown.hsvSaturationF(), 0.6, 1e-2);
    EXPECT_NEAR(shown.hsvHueF(), 0.3, 1e-2);
    QTest::mouseClick(m_picker.colorWell(), Qt::LeftButton);
    EXPECT_TRUE(m_delegate.picked.isEmpty());
}

// Until it is given a colour, and once its owner has none to show (a light that plays a scene), the picker shows no
// colour: no marker in the field (a corner would read as black picked), an empty swatch, and "No colour" to a screen
// reader.
TEST_F(ColorPickerTest, WithoutAColourNoMarkerNorSwatchShows)
{
    useMode(PickerType::rgb);
    const QRect field(0, 0, 200, 80);
    const auto drawnField = [this, field] { return m_picker.grab(field).toImage(); };
    // The field's bottom left corner, where a marker at no point would be: white there, the marker a dark stroke.
    const auto darkestAtTheCorner = [&drawnField, field] {
        // Reads the 8 x 8 pixels at the bottom left and keeps the darkest, so one stroke of a
        // marker there would pull the result down.
        const QImage image = drawnField();
        double darkest = 1.0;
        for (int x = 0; x < 8; ++x) {
            for (int y = field.height() - 8; y < field.height(); ++y) {
                darkest = std::min(darkest, static_cast<double>(image.pixelColor(x, y).valueF()));
            }
        }
        return darkest;
    };
    // An empty swatch shows the window behind it.
    const auto swatchIsEmpty = [this] {
        const QImage image = m_picker.grab(m_picker.colorWell()->geometry()).toImage();
        // The centre is compared, where a filled swatch would show its colour.
        return image.pixelColor(image.rect().center()) == m_picker.palette().color(QPalette::Window);
    };
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&m_picker);
    ASSERT_NE(accessible, nullptr);

    EXPECT_FALSE(m_picker.showsMarker());
    EXPECT_GT(darkestAtTheCorner(), 0.9);
    EXPECT_TRUE(swatchIsEmpty());
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("No colour"));
    // Kept as the reference for the bare field, so that after clearing the whole picture can be
    // compared and not just one corner.
    const QImage withoutMarker = drawnField();

    // A nearly black colour is still a colour: it must show a marker and a swatch, unlike having
    // none. The well and the marker are set by separate calls, and clearColor() has to empty both.
    m_picker.colorWell()->setColor(QColor::fromHsvF(0.6f, 1, 0.1f));
    m_picker.setColor(QColor::fromHsvF(0.6f, 1, 0.1f), false, false);
    ASSERT_TRUE(m_picker.showsMarker());
    // These must hold first, as the checks after clearing mean something only if there was a
    // marker and a swatch to remove.
    ASSERT_NE(drawnField(), withoutMarker);
    ASSERT_FALSE(swatchIsEmpty());

    m_picker.clearColor();
    EXPECT_FALSE(m_picker.showsMarker());
    EXPECT_EQ(drawnField(), withoutMarker);
    EXPECT_FALSE(m_picker.color().isValid());
    EXPECT_TRUE(swatchIsEmpty());
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("No colour"));
}

TEST_F(ColorPickerTest, AccessibleNamesRolesAndValue)
{
    useMode(PickerType::rgb);
    m_picker.colorWell()->setColor(Qt::red);
    QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(&m_picker);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->role(), QAccessible::ColorChooser);
    EXPECT_FALSE(picker->text(QAccessible::Name).isEmpty());
    // Only the beginning is compared, because the mode follows the colour in the same text.
    EXPECT_TRUE(picker->text(QAccessible::Value).startsWith(QStringLiteral("#FF0000")));
    // The casts bring the buttons to one pointer type, which the initializer list needs.
    for (QWidget* button :
         {static_cast<QWidget*>(m_picker.rgbButton()), static_cast<QWidget*>(m_picker.temperatureButton())}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    }
    // The mode buttons work from the keyboard.
    m_picker.temperatureButton()->setFocus();
    QTest::keyClick(m_picker.temperatureButton(), Qt::Key_Space);
    EXPECT_EQ(m_picker.type(), PickerType::temperature);
}

// A screen reader hears the picker's new value, the colour it shows with its mode, whenever either changes.
TEST_F(ColorPickerTest, ColourAndModeChangesAreAnnouncedToAssistiveTools)
{
    useMode(PickerType::rgb);
    // Created after the mode is set, so changes from the preparation are not in the list.
    AccessibleEventRecorder recorder;
    m_picker.colorWell()->setColor(Qt::red);
    // The same red again changes nothing and must not be announced a second time.
    m_picker.colorWell()->setColor(Qt::red);
    QTest::mouseClick(m_picker.temperatureButton(), Qt::LeftButton);
    m_picker.colorWell()->setColor(QColor(255, 200, 150));
    // Four actions give three announcements: the red, the same red with its new mode, and the last
    // colour, where 255, 200 and 150 are FF, C8 and 96.
    EXPECT_EQ(recorder.valueChanges(&m_picker),
              (QVariantList{QStringLiteral("#FF0000, colour"), QStringLiteral("#FF0000, white temperature"),
                            QStringLiteral("#FFC896, white temperature")}));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
