#include "devices/light/FavoriteColorsManager.h"
#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "foundation/logging/Logger.h"
#include "tests/support/LogCapture.h"
#include "tests/support/interfacerig/InterfaceRig.h"
#include "tests/support/interfacerig/PopoverRig.h"
#include "tests/support/ui/WidgetInput.h"
#include "ui/colorpicker/ColorPickerButton.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/colorpicker/LumidockColorWell.h"
#include "ui/devicelist/LumidockViewController.h"
#include "ui/devicelist/LumidockWindowController.h"
#include "ui/devicelist/PlainDeviceCell.h"
#include "ui/devicelist/PopoverWindow.h"
#include "ui/devicelist/VerticalOnlyScrollView.h"
#include "ui/devicerow/ActionImageView.h"
#include "ui/devicerow/DeviceRowDisplay.h"
#include "ui/devicerow/DeviceRowFavorites.h"
#include "ui/devicerow/DeviceRowMenu.h"
#include "ui/devicerow/VantorTableCellView.h"
#include "ui/favorites/FavoriteButton.h"
#include "ui/kit/DialogAlertPresenter.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/TableCellView.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/ColorTemperatureSlider.h"
#include "ui/sliders/SliderTooltipManager.h"
#include "ui/sliders/SliderTooltipTextField.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// What a screen reader says for each widget, for readable failures.
std::vector<std::string> spoken(const QList<QWidget*>& widgets)
{
    std::vector<std::string> names;
    for (QWidget* widget : widgets) {
        const QString name = widget != nullptr ? WidgetInput::accessibleName(*widget) : QStringLiteral("(no focus)");
        names.push_back((name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name).toStdString());
    }
    return names;
}

// The walks compared from their first difference on, as long lists are cut short in a failure's message.
std::vector<std::string> fromFirstDifference(const std::vector<std::string>& walked,
                                             const std::vector<std::string>& expected)
{
    std::size_t same = 0;
    while (same < walked.size() && same < expected.size() && walked[same] == expected[same]) {
        ++same;
    }
    return std::vector<std::string>(walked.begin() + static_cast<std::ptrdiff_t>(same), walked.end());
}

// The row's controls in the order the keyboard meets them: the power button, the white or the colour controls, the
// brightness, the favourites, the status icons that open the settings, the row's menu and its settings button.
QList<QWidget*> rowKeyboardOrder(const VantorTableCellView& row)
{
    const DeviceRowWidgets& w = row.widgets();
    QList<QWidget*> order{w.powerButton};
    if (w.temperatureLine->isVisibleTo(&row)) {
        order += {w.decreaseTemperatureButton, w.temperatureSlider, w.increaseTemperatureButton};
    } else {
        order +=
            {w.colorPicker,       w.colorPicker->rgbButton(), w.colorPicker->temperatureButton(), w.decreaseHueButton,
             w.increaseHueButton, w.decreaseSaturationButton, w.increaseSaturationButton};
    }
    order += {w.decreaseBrightnessButton, w.brightnessSlider, w.increaseBrightnessButton};
    if (w.favoritesLine->isVisibleTo(&row)) {
        order += DeviceRowFavorites::arrangedSubviews(*w.favoriteColorsStackView);
        order += DeviceRowFavorites::arrangedSubviews(*w.favoriteScenesStackView);
    }
    order += {w.connectedRemoteControlImageView, w.powerModeImageView, w.menuButton, w.deviceSettingsButton};
    QList<QWidget*> shown;
    for (QWidget* control : order) {
        if (control->isVisibleTo(&row)) {
            shown.append(control);
        }
    }
    return shown;
}

// The name of the issue that first showed it: longer than any row has room for.
const QString longName = QStringLiteral("Living Room Ceiling Key Light Left Side Near The Window Shelf");

QString describe(QWidget& widget)
{
    const QString name = WidgetInput::accessibleName(widget);
    return name.isEmpty() ? QString::fromLatin1(widget.metaObject()->className()) : name;
}

// Lets the layouts follow a change: each turn of the event loop takes it one level further up a window.
void settleLayouts()
{
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
}

// Every widget of each row lies inside its row, and each row inside the window, as the window shows them.
void expectEveryControlInsideItsRow(const QList<VantorTableCellView*>& rows, QWidget& window)
{
    for (VantorTableCellView* row : rows) {
        SCOPED_TRACE(row->lightDevice()->name().toStdString());
        const QRect rowInWindow(row->mapTo(&window, QPoint(0, 0)), row->size());
        EXPECT_TRUE(window.rect().contains(rowInWindow))
            << "row at " << rowInWindow.x() << ", width " << rowInWindow.width() << " in " << window.width();
        for (QWidget* widget : row->findChildren<QWidget*>()) {
            if (widget->isWindow() || !widget->isVisibleTo(row)) {
                continue;
            }
            const QRect inRow(widget->mapTo(row, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(row->rect().contains(inRow)) << describe(*widget).toStdString() << " at " << inRow.x() << ".."
                                                     << inRow.right() << " of " << row->width();
        }
    }
}

// The name label shows the start of a long name with "…"; its tool tip and what a screen reader reads are whole.
void expectTheNameCutShort(VantorTableCellView& row)
{
    ElidedLabel* label = row.widgets().nameLabel;
    const QString name = row.lightDevice()->name();
    EXPECT_TRUE(label->isElided()) << label->elidedText().toStdString();
    EXPECT_TRUE(label->elidedText().endsWith(QStringLiteral("\u2026"))) << label->elidedText().toStdString();
    EXPECT_TRUE(name.startsWith(label->elidedText().chopped(1))) << label->elidedText().toStdString();
    EXPECT_EQ(label->text(), name);
    EXPECT_EQ(label->toolTip(), name);
    EXPECT_EQ(WidgetInput::accessibleName(*label), name);
}

// Runs the step once `ready` holds, looking again at every turn of whichever event loop runs (a menu's or a
// dialog's included), a bounded number of turns.
void onceReadyInPopover(std::function<bool()> ready, std::function<void()> step, int turns = 10000)
{
    QTimer::singleShot(0, [ready = std::move(ready), step = std::move(step), turns]() mutable {
        if (ready()) {
            step();
        } else if (turns == 0) {
            ADD_FAILURE() << "what the test waited for never showed";
        } else {
            onceReadyInPopover(std::move(ready), std::move(step), turns - 1);
        }
    });
}

QMessageBox* shownMessageBox()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

void clickMessageBoxButton(QMessageBox& box, const QString& title)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == title) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << title.toStdString();
}

// The popover as the program shows it: its real rows, with the favourites and scene artwork of the program's scenes
// layer, over simulated lights on loopback.
class PopoverRowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_popover.controller().setCellMaker(VantorTableCellView::maker(rowServices(m_rig.alerts())));
    }

    void TearDown() override
    {
        m_popover.release();
        m_rig.release();
    }

    // Brings the lights of the products up and opens the popover over them as the active window; its rows.
    QList<VantorTableCellView*> openOver(const std::vector<const char*>& products)
    {
        m_lights = m_rig.lights().bringUpLights(products);
        LightRig::nameInListOrder(m_lights);
        m_popover.controller().togglePopover(atTheTopRight);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_popover.controller().popover()));
        QApplication::setActiveWindow(m_popover.controller().popover());
        return rows();
    }

    QList<VantorTableCellView*> rows()
    {
        QList<VantorTableCellView*> rows;
        for (TableCellView* row : list().rows()) {
            rows.append(qobject_cast<VantorTableCellView*>(row));
        }
        EXPECT_FALSE(rows.contains(nullptr));
        return rows;
    }

    // The top bar's buttons, then each row's controls, row by row.
    QList<QWidget*> keyboardOrder()
    {
        QList<QWidget*> order{list().mainPowerButton(), list().detachButton()};
        for (const VantorTableCellView* row : rows()) {
            order += rowKeyboardOrder(*row);
        }
        return order;
    }

    // Two white lights and a strip with scenes.
    QList<VantorTableCellView*> openOverTheThree() { return openOver({"Vantor Vell", "Halvo", "Strano"}); }

    LumidockViewController& list() { return *m_popover.controller().contentViewController(); }

    // Tabs from the main power button, as a user starts, until the focus reaches the target.
    bool tabTo(QWidget* target)
    {
        list().mainPowerButton()->setFocus(Qt::TabFocusReason);
        for (int press = 0; press < 100 && QApplication::focusWidget() != target; ++press) {
            if (QApplication::focusWidget() == nullptr) {
                return false;
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return QApplication::focusWidget() == target;
    }

    // The focus after each press of the key, starting at `from`.
    static QList<QWidget*> walk(QWidget* from, Qt::Key key, qsizetype presses)
    {
        from->setFocus(key == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        QList<QWidget*> reached{QApplication::focusWidget()};
        for (qsizetype press = 0; press < presses && QApplication::focusWidget() != nullptr; ++press) {
            QTest::keyClick(QApplication::focusWidget(), key);
            reached.append(QApplication::focusWidget());
        }
        return reached;
    }

    // What the program hands its rows, with the alerts going to the presenter.
    DeviceRowServices rowServices(AlertPresenter& alerts)
    {
        return DeviceRowServices{m_rig.interfaceServices(alerts), m_rig.sceneServices().sceneArtwork(),
                                 [](LightDevice&, DeviceSettingsTab, bool) {}};
    }

    // Its running manager's update tick uploads the lights' working values.
    InterfaceRig m_rig{InterfaceRig::Scenes::installed};
    PopoverRig m_popover{m_rig.lights()};
    QList<LightDevice*> m_lights;
};

TEST_F(PopoverRowsTest, TabAndBacktabWalkTheTopBarThenEachRowInRowOrder)
{
    const QList<VantorTableCellView*> rows = openOverTheThree();
    ASSERT_EQ(rows.size(), 3);
    ASSERT_FALSE(DeviceRowFavorites::arrangedSubviews(*rows.at(2)->favoriteScenesStackView()).isEmpty());
    const QList<QWidget*> order = keyboardOrder();

    // Round and back to the start either way.
    QList<QWidget*> forward = order;
    forward.append(order.first());
    const std::vector<std::string> walked = spoken(walk(order.first(), Qt::Key_Tab, order.size()));
    EXPECT_EQ(fromFirstDifference(walked, spoken(forward)), fromFirstDifference(spoken(forward), walked));
    QList<QWidget*> backward(order.rbegin(), order.rend());
    backward.append(order.last());
    const std::vector<std::string> walkedBack = spoken(walk(order.last(), Qt::Key_Backtab, order.size()));
    EXPECT_EQ(fromFirstDifference(walkedBack, spoken(backward)), fromFirstDifference(spoken(backward), walkedBack));
}

// A light hidden and shown again gets a new row, in its place in the list and in the keyboard's order.
TEST_F(PopoverRowsTest, ARowThatComesBackTakesItsPlaceInTheKeyboardsOrder)
{
    openOverTheThree();
    m_lights.at(0)->setHidden(true);
    ASSERT_EQ(list().rows().size(), 2);
    m_lights.at(0)->setHidden(false);
    ASSERT_EQ(rows().size(), 3);
    ASSERT_EQ(rows().first()->lightDevice(), m_lights.at(0));

    const QList<QWidget*> order = keyboardOrder();
    EXPECT_EQ(spoken(walk(order.first(), Qt::Key_Tab, order.size() - 1)), spoken(order));
}

TEST_F(PopoverRowsTest, ArrowKeysOnAFocusedSliderReachTheLight)
{
    const QList<VantorTableCellView*> rows = openOverTheThree();
    ASSERT_EQ(rows.size(), 3);
    const struct {
        int row;
        TooltipSlider* slider;
        Qt::Key key;
        const char* field;
        double (*read)(const LightValues&);
    } cases[] = {
        {0, rows.at(0)->widgets().temperatureSlider, Qt::Key_Right, "temperature",
         [](const LightValues& v) { return static_cast<double>(v.temperature()); }},
        {1, rows.at(1)->widgets().brightnessSlider, Qt::Key_Right, "brightness",
         [](const LightValues& v) { return v.brightness(); }},
        {2, rows.at(2)->widgets().brightnessSlider, Qt::Key_Left, "brightness",
         [](const LightValues& v) { return v.brightness(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(tabTo(c.slider));
        const LightValues& values = *m_lights.at(c.row)->currentLightValues();
        const double before = c.read(values);
        QTest::keyClick(c.slider, c.key);
        const double after = c.read(*m_lights.at(c.row)->currentLightValues());
        EXPECT_NE(after, before);
        EXPECT_TRUE(m_rig.lights().untilTheLightHas(c.row, c.field, after));
    }
}

TEST_F(PopoverRowsTest, SpaceOnAFocusedPowerButtonSwitchesTheLight)
{
    const QList<VantorTableCellView*> rows = openOverTheThree();
    ASSERT_EQ(rows.size(), 3);
    for (int index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE(index);
        QToolButton* power = rows.at(index)->widgets().powerButton;
        ASSERT_TRUE(tabTo(power));
        const bool wasOn = m_lights.at(index)->currentLightValues()->lightIsOn();
        QTest::keyClick(power, Qt::Key_Space);
        EXPECT_NE(m_lights.at(index)->currentLightValues()->lightIsOn(), wasOn);
        EXPECT_TRUE(m_rig.lights().untilTheLightHas(index, "on", wasOn ? 0 : 1));
        EXPECT_EQ(power->isChecked(), !wasOn);
    }
}

// Every control a user can reach or read, favourites and status icons included, says which light it is for.
TEST_F(PopoverRowsTest, EveryRowControlNamesItsLight)
{
    const QList<VantorTableCellView*> rows = openOverTheThree();
    ASSERT_EQ(rows.size(), 3);
    for (VantorTableCellView* row : rows) {
        const QString light = row->lightDevice()->name();
        QList<QWidget*> controls = rowKeyboardOrder(*row);
        const DeviceRowWidgets& w = row->widgets();
        for (QWidget* status :
             {static_cast<QWidget*>(w.wifiSignalStrengthImageView),
              static_cast<QWidget*>(w.connectedRemoteControlImageView), static_cast<QWidget*>(w.batteryImageView),
              static_cast<QWidget*>(w.usbConnectionImageView), static_cast<QWidget*>(w.powerModeImageView),
              w.favoriteColorsStackView, w.favoriteScenesStackView}) {
            if (status->isVisibleTo(row)) {
                controls.append(status);
            }
        }
        for (QWidget* control : controls) {
            EXPECT_TRUE(WidgetInput::accessibleName(*control).contains(light))
                << light.toStdString() << ": " << control->metaObject()->className() << " \""
                << WidgetInput::accessibleName(*control).toStdString() << '"';
        }
    }
}

// The popover ends at the fourth row, each row as high as its kind, and the rest scrolls.
TEST_F(PopoverRowsTest, ThePopoverFitsTheFirstFourRowsAtTheirKindsHeights)
{
    const QList<VantorTableCellView*> rows = openOver({"Vantor Vell", "Strano", "Oru Strano", "Halvo", "Halvo"});
    ASSERT_EQ(rows.size(), 5);
    constexpr int white = DeviceRowDisplay::whiteRowHeight;
    const int heights[] = {white, DeviceRowDisplay::stripWithScenesRowHeight, DeviceRowDisplay::stripRowHeight, white,
                           white};
    constexpr int spacing = LumidockViewController::rowSpacing;
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(rows.at(index)->height(), heights[index]) << rows.at(index)->lightDevice()->name().toStdString();
    }
    const int firstFour = heights[0] + heights[1] + heights[2] + heights[3] + 4 * spacing;
    VerticalOnlyScrollView* scroll = list().scrollView();
    EXPECT_EQ(scroll->viewport()->height(), firstFour);
    const int scrollTop = scroll->mapTo(m_popover.controller().popover(), QPoint(0, 0)).y();
    EXPECT_EQ(m_popover.controller().popover()->height(),
              scrollTop + firstFour + m_popover.controller().popover()->frameWidth());
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), heights[4] + spacing);
}

// Every product's light gets the rich row, whatever its family; a row asked for outside the list is a plain one
// without a light.
TEST_F(PopoverRowsTest, EveryProductsLightGetsTheRichRow)
{
    // Each product the simulated lights answer for over HTTP.
    const std::vector<const char*> products{"Vantor",     "Vantor Vell", "Halvo",  "Vantor Kesh", "Halvo Vell",
                                            "Vantor Rix", "Vantor Tavo", "Strano", "Strano Quen", "Oru Strano"};
    const QList<VantorTableCellView*> shown = openOver(products);
    ASSERT_EQ(shown.size(), static_cast<qsizetype>(products.size()));
    QSet<const LightDevice*> shownLights;
    for (const VantorTableCellView* row : shown) {
        ASSERT_NE(row, nullptr);
        shownLights.insert(row->lightDevice());
    }
    EXPECT_EQ(shownLights, QSet<const LightDevice*>(m_lights.cbegin(), m_lights.cend()));
    TableCellView* outside = list().cellForRow(static_cast<int>(products.size()), &list());
    EXPECT_NE(qobject_cast<PlainDeviceCell*>(outside), nullptr);
    EXPECT_EQ(outside->objectValue(), nullptr);
}

struct MixCase {
    const char* name;
    std::vector<const char*> products;
};

class ListOfRowKindsTest : public PopoverRowsTest, public ::testing::WithParamInterface<MixCase> {};

// The popover's list is as high as its first four rows as they are laid out, each kind of row at its own height, with
// the spacing below each; the window adds its top bar.
TEST_P(ListOfRowKindsTest, IsAsHighAsItsFirstFourRows)
{
    const QList<VantorTableCellView*> shown = openOver(GetParam().products);
    ASSERT_EQ(shown.size(), static_cast<qsizetype>(GetParam().products.size()));
    int firstFour = 0;
    for (const VantorTableCellView* row : shown.mid(0, 4)) {
        firstFour += row->height() + LumidockViewController::rowSpacing;
    }
    EXPECT_EQ(list().tableHeight(false), firstFour);
    EXPECT_EQ(list().tableHeight(true), firstFour + LumidockViewController::windowTopBarHeight);
    EXPECT_EQ(list().scrollView()->viewport()->height(), firstFour);
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, ListOfRowKindsTest,
    ::testing::Values(MixCase{"AStripWithoutScenes", {"Oru Strano"}},
                      MixCase{"EachKindOnce", {"Strano", "Vantor Kesh", "Oru Strano"}},
                      MixCase{"StripsBelowTheFourthAreLeftOut",
                              {"Vantor Vell", "Halvo", "Strano Quen", "Vantor Tavo", "Strano", "Oru Strano"}},
                      MixCase{"StripsAboveWhiteLights", {"Strano", "Oru Strano", "Strano Quen", "Strano", "Halvo"}}),
    [](const ::testing::TestParamInfo<MixCase>& info) { return std::string(info.param.name); });

// A strip row at its height with six favourite scenes besides its six favourite colours draws every button
// whole: none leaves the row or is cut by the line it stands in, and nothing else of the row is cut for them.
TEST_F(PopoverRowsTest, AStripsSixFavouriteScenesAreDrawnWhole)
{
    const QList<VantorTableCellView*> rows = openOverTheThree();
    ASSERT_EQ(rows.size(), 3);
    VantorTableCellView* strip = rows.at(2);
    FavoriteScenesManager* scenes = strip->favorites().favoriteScenesManager();
    ASSERT_NE(scenes, nullptr);
    for (int index = scenes->scenesCount(); index < 8; ++index) {
        SceneElement::List steps;
        steps.push_back(SceneElement::fromColor(QColor::fromHsv(index * 40, 255, 255)));
        scenes->append(
            LightScene(QStringLiteral("popover-scene-%1").arg(index), QStringLiteral("Scene"), std::move(steps)));
    }
    QList<QWidget*> favourites = DeviceRowFavorites::arrangedSubviews(*strip->favoriteScenesStackView());
    ASSERT_EQ(favourites.size(), DeviceRowFavorites::maximumShownScenes);
    favourites += DeviceRowFavorites::arrangedSubviews(*strip->favoriteColorsStackView());
    ASSERT_EQ(strip->height(), DeviceRowDisplay::stripWithScenesRowHeight);

    // As the row is drawn on the screen.
    const QPixmap shot = strip->grab();
    EXPECT_EQ(shot.deviceIndependentSize().toSize(), strip->size());
    for (QWidget* favourite : favourites) {
        ASSERT_TRUE(qobject_cast<FavoriteButton*>(favourite) != nullptr);
        EXPECT_EQ(favourite->size(), QSize(24, 24));
    }
    const LumidockColorPicker* picker = strip->widgets().colorPicker;
    QList<QWidget*> drawn = favourites;
    drawn += {picker->colorWell(), picker->rgbButton(), picker->temperatureButton(), strip->widgets().brightnessSlider,
              strip->widgets().powerButton};
    for (QWidget* control : drawn) {
        SCOPED_TRACE(WidgetInput::accessibleName(*control).toStdString());
        const QRect inRow(control->mapTo(strip, QPoint(0, 0)), control->size());
        EXPECT_TRUE(strip->rect().contains(inRow)) << "at " << inRow.y() << " of " << strip->height();
        EXPECT_EQ(control->visibleRegion(), QRegion(control->rect()));
    }
}

// A long name is cut short in its row; the row keeps the popover's width and every control of every row in it.
TEST_F(PopoverRowsTest, ALongNameIsCutShortAndEveryRowKeepsItsControls)
{
    openOverTheThree();
    m_lights.at(0)->setName(longName);
    m_lights.at(2)->setName(longName + QStringLiteral(" Strip"));
    settleLayouts();

    PopoverWindow* popover = m_popover.controller().popover();
    EXPECT_EQ(popover->contentsRect().width(), TableCellView::rowWidth);
    const QList<VantorTableCellView*> shown = rows();
    ASSERT_EQ(shown.size(), 3);
    expectEveryControlInsideItsRow(shown, *popover);
    for (VantorTableCellView* row : shown) {
        if (row->lightDevice()->name().startsWith(longName)) {
            expectTheNameCutShort(*row);
        } else {
            EXPECT_FALSE(row->widgets().nameLabel->isElided());
        }
    }
}

// The main window fits its rows at the popover's width, whatever their names.
TEST_F(PopoverRowsTest, ALongNameFitsTheMainWindowAtThePopoversWidth)
{
    m_lights = m_rig.lights().bringUpLights({"Vantor Vell", "Strano"});
    for (LightDevice* light : m_lights) {
        light->setName(longName);
    }
    LumidockWindowController controller(m_rig.lights().manager());
    controller.contentViewController()->setCellMaker(VantorTableCellView::maker(rowServices(m_rig.alerts())));
    QWidget& window = *controller.window();
    EXPECT_LE(window.minimumSizeHint().width(), TableCellView::rowWidth);
    window.resize(TableCellView::rowWidth, 500);
    ASSERT_TRUE(WidgetInput::showActive(window));
    settleLayouts();
    EXPECT_EQ(window.width(), TableCellView::rowWidth);

    QList<VantorTableCellView*> shown;
    for (TableCellView* row : controller.contentViewController()->rows()) {
        shown.append(qobject_cast<VantorTableCellView*>(row));
    }
    ASSERT_EQ(shown.size(), 2);
    expectEveryControlInsideItsRow(shown, window);
    for (VantorTableCellView* row : shown) {
        expectTheNameCutShort(*row);
    }
}

// While a slider is dragged, its value floats where it hides neither the light's name nor another control of the
// row, such as the slider below.
TEST_F(PopoverRowsTest, ADraggedSlidersValueHidesNoOtherControlOfItsRow)
{
    const QList<VantorTableCellView*> shown = openOverTheThree();
    ASSERT_EQ(shown.size(), 3);
    const struct {
        VantorTableCellView* row;
        TooltipSlider* slider;
    } cases[] = {
        {shown.at(0), shown.at(0)->widgets().temperatureSlider},
        {shown.at(0), shown.at(0)->widgets().brightnessSlider},
        {shown.at(2), shown.at(2)->widgets().brightnessSlider},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WidgetInput::accessibleName(*c.slider).toStdString());
        const QPoint middle = c.slider->rect().center();
        QTest::mousePress(c.slider, Qt::LeftButton, {}, middle);
        const auto* label = c.row->findChild<SliderTooltipTextField*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.slider->tooltipValue());
        const QRect placed(label->mapTo(c.row, QPoint(0, 0)), label->size());
        EXPECT_TRUE(c.row->rect().contains(placed));
        QList<QWidget*> others = rowKeyboardOrder(*c.row);
        others.removeAll(c.slider);
        others.append(c.row->widgets().nameLabel);
        for (QWidget* other : others) {
            const QRect otherInRow(other->mapTo(c.row, QPoint(0, 0)), other->size());
            EXPECT_FALSE(placed.intersects(otherInRow)) << "covers " << describe(*other).toStdString();
        }
        QTest::mouseRelease(c.slider, Qt::LeftButton, {}, middle);
        m_rig.lights().services().clock.advance(SliderTooltipManager::fadeDuration);
    }
}

// The rows with the program's own dialogs: a question asked from a row in the popover, answered by the user.
class PopoverQuestionsTest : public PopoverRowsTest {
protected:
    void SetUp() override
    {
        PopoverRowsTest::SetUp();
        m_popover.controller().setCellMaker(VantorTableCellView::maker(rowServices(m_dialogs)));
    }

    // When the question shows: the popover is closed (nothing can close it under the question), the row that asked
    // is still there, and the user answers.
    void answerQuestion(const QPointer<VantorTableCellView>& row, const QString& answer)
    {
        QPointer<PopoverWindow> popover = m_popover.controller().popover();
        onceReadyInPopover([] { return shownMessageBox() != nullptr; },
                           [this, row, popover, answer] {
                               ++m_questions;
                               EXPECT_TRUE(popover.isNull() || !popover->isVisible());
                               EXPECT_FALSE(m_popover.controller().isShown());
                               EXPECT_EQ(shownMessageBox()->parentWidget(), nullptr);
                               EXPECT_FALSE(row.isNull());
                               clickMessageBoxButton(*shownMessageBox(), answer);
                           });
    }

    DialogAlertPresenter m_dialogs;
    int m_questions = 0;
};

// The path a user takes: the row's menu button, "Hide…", the confirmation. The program goes on, the light is
// hidden, and the popover, closed by the question, and the row go only after it.
TEST_F(PopoverQuestionsTest, HidingALightFromItsRowMenu)
{
    const QList<VantorTableCellView*> rows = openOverTheThree();
    ASSERT_EQ(rows.size(), 3);
    const QPointer<VantorTableCellView> row = rows.at(1);
    const QPointer<PopoverWindow> popover = m_popover.controller().popover();
    const QPointer<QToolButton> menuButton = row->widgets().menuButton;
    QAction* hide = row->rowMenu().hideAction();
    onceReadyInPopover([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                       [hide] {
                           auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                           menu->setActiveAction(hide);
                           QTest::keyClick(menu, Qt::Key_Return);
                       });
    answerQuestion(row, QStringLiteral("Hide"));

    // The button's menu runs while the button is pressed.
    QTest::mousePress(menuButton, Qt::LeftButton);
    if (menuButton) {
        QTest::mouseRelease(menuButton, Qt::LeftButton);
    }
    EXPECT_EQ(m_questions, 1);
    EXPECT_TRUE(m_lights.at(1)->hidden());
    EXPECT_FALSE(m_lights.at(0)->hidden());
    EXPECT_FALSE(m_popover.controller().isShown());
    ASSERT_EQ(m_popover.coordinator().closes.size(), 1U);
    LightRig::runDeferredDeletes();
    EXPECT_TRUE(popover.isNull());
    EXPECT_TRUE(row.isNull());
}

// Deleting a favourite from a row in the popover asks first; the answer goes to the row that asked.
TEST_F(PopoverQuestionsTest, DeletingAFavouriteColourAfterTheConfirmation)
{
    const QList<VantorTableCellView*> rows = openOverTheThree();
    ASSERT_EQ(rows.size(), 3);
    const QPointer<VantorTableCellView> strip = rows.at(2);
    FavoriteColorsManager* colours = strip->favorites().favoriteColorsManager();
    ASSERT_NE(colours, nullptr);
    const int before = colours->colorsCount();
    const QList<QWidget*> buttons = DeviceRowFavorites::arrangedSubviews(*strip->favoriteColorsStackView());
    ASSERT_GE(buttons.size(), 2);

    answerQuestion(strip, QStringLiteral("Delete"));
    strip->favorites().favoriteColorDeleteMenuAction(qobject_cast<FavoriteButton*>(buttons.at(1)));
    EXPECT_EQ(m_questions, 1);
    EXPECT_EQ(colours->colorsCount(), before - 1);
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(DeviceRowFavorites::arrangedSubviews(*strip->favoriteColorsStackView()).size(), before - 1);
    EXPECT_FALSE(m_popover.controller().isShown());
}

// While "Find and Control Lights" is off nothing in the popover reaches a light, it says so, and a change made
// meanwhile in another way (a settings window left open) does not go out when the lights are controlled again.
TEST_F(PopoverRowsTest, WhileLightControlIsOffTheRowsAreDisabledAndNoChangeGoesOutLater)
{
    const QList<VantorTableCellView*> rows = openOver({"Vantor Vell", "Halvo"});
    ASSERT_EQ(rows.size(), 2);
    LightDevice& clicked = *rows.at(0)->lightDevice();
    LightDevice& changedElsewhere = *rows.at(1)->lightDevice();
    EXPECT_FALSE(list().lightControlOffNotice()->isVisible());
    const bool wasOn = clicked.powerOn();

    m_rig.lights().manager().stop();
    EXPECT_TRUE(list().lightControlOffNotice()->isVisible());
    EXPECT_FALSE(list().mainPowerButton()->isEnabled());
    for (VantorTableCellView* row : rows) {
        EXPECT_FALSE(row->widgets().powerButton->isEnabled());
        EXPECT_FALSE(row->widgets().brightnessSlider->isEnabled());
    }
    QTest::mouseClick(rows.at(0)->widgets().powerButton, Qt::LeftButton);
    EXPECT_EQ(clicked.powerOn(), wasOn) << "a click on a disabled row changes nothing";
    changedElsewhere.setPowerOn(!changedElsewhere.powerOn());
    m_rig.lights().settle(2s);

    m_rig.lights().manager().start();
    EXPECT_FALSE(list().lightControlOffNotice()->isVisible());
    EXPECT_TRUE(rows.at(0)->widgets().powerButton->isEnabled());
    m_rig.lights().settleUntilDelivered({&clicked, &changedElsewhere}, 3s);
    for (const SimulatedLight* simulated : m_rig.lights().simulations()) {
        EXPECT_TRUE(simulated->requestsTo("PUT", QStringLiteral("/velbrin/lights")).isEmpty());
    }
    for (VantorTableCellView* row : rows) {
        SCOPED_TRACE(row->lightDevice()->name().toStdString());
        const LightValues& confirmed = *row->lightDevice()->originalLightValues();
        EXPECT_TRUE(row->lightDevice()->currentLightValues()->isEqual(confirmed));
        EXPECT_EQ(row->widgets().powerButton->isChecked(), confirmed.lightIsOn());
    }

    QTest::mouseClick(rows.at(0)->widgets().powerButton, Qt::LeftButton);
    EXPECT_TRUE(m_rig.lights().untilTheLightHas(static_cast<int>(m_lights.indexOf(&clicked)), "on", wasOn ? 0 : 1))
        << "controlled again, a click reaches the light";
}

// A light that still answers pings but refuses every connection gets the switch a few times, with growing pauses,
// and then the row shows the light as it was, with one line in the log, and says that the light did not take the
// change until the light answers again.
TEST_F(PopoverRowsTest, ASwitchALightRefusingConnectionsNeverTakesIsRevertedInTheRowAfterFiveTries)
{
    const QList<VantorTableCellView*> rows = openOver({"Vantor Vell"});
    ASSERT_EQ(rows.size(), 1);
    QToolButton* power = rows.at(0)->widgets().powerButton;
    QLabel* notTaken = rows.at(0)->widgets().changeNotTakenLabel;
    const bool wasOn = m_lights.at(0)->powerOn();
    EXPECT_FALSE(notTaken->isVisible());
    ASSERT_TRUE(m_rig.lights().simulations().at(0)->setRefusesConnections(true));
    LogCapture capture;
    // When the light tried to send the switch, on the manual clock.
    auto attempts = std::make_shared<std::vector<Clock::TimePoint>>();
    const int observer = Logger::addObserver([this, attempts](LogCategory, LogLevel, const QString& message) {
        if (message.contains(QStringLiteral("will send request PUT /velbrin/lights"))) {
            attempts->push_back(m_rig.lights().services().clock.now());
        }
    });

    QTest::mouseClick(power, Qt::LeftButton);
    EXPECT_EQ(power->isChecked(), !wasOn);
    const bool reverted =
        m_rig.lights().advanceUntil([this, wasOn] { return m_lights.at(0)->powerOn() == wasOn; }, 60s);
    m_rig.lights().settle(60s);
    Logger::removeObserver(observer);

    ASSERT_TRUE(reverted);
    EXPECT_EQ(power->isChecked(), wasOn);
    EXPECT_TRUE(notTaken->isVisible());
    EXPECT_EQ(WidgetInput::accessibleName(*notTaken),
              QStringLiteral("%1 did not take the change").arg(m_lights.at(0)->name()));
    ASSERT_EQ(attempts->size(), 5U) << "and nothing more afterwards";
    for (std::size_t i = 1; i < attempts->size(); ++i) {
        EXPECT_GE((*attempts)[i] - (*attempts)[i - 1], 1000ms * (1 << (i - 1))) << "pause before attempt " << i + 1;
    }
    QStringList gaveUp;
    for (const LogCapture::Line& line : capture.lines()) {
        if (line.message.contains(QStringLiteral("did not take the light values 5 times in a row"))) {
            gaveUp.append(line.message);
        }
    }
    ASSERT_EQ(gaveUp.size(), 1);
    EXPECT_TRUE(gaveUp.first().contains(QStringLiteral("Connection refused"))) << gaveUp.first().toStdString();

    ASSERT_TRUE(m_rig.lights().simulations().at(0)->setRefusesConnections(false));
    QTest::mouseClick(power, Qt::LeftButton);
    EXPECT_TRUE(m_rig.lights().untilTheLightHas(0, "on", wasOn ? 0 : 1))
        << "a light that takes connections again is switched";
    // The simulated light has the change before its answer reaches the light's object.
    EXPECT_TRUE(m_rig.lights().advanceUntil([notTaken] { return !notTaken->isVisible(); })) << "the light answered";
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
