#include "ui/devicelist/LumidockViewController.h"
#include "devices/light/DeviceNotifications.h"
#include "devices/light/LightDevice.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/support/ui/ThemePalettes.h"
#include "tests/support/ui/WidgetInput.h"
#include "ui/devicelist/LumidockMainPopoverController.h"
#include "ui/devicelist/PlainDeviceCell.h"
#include "ui/devicelist/VerticalOnlyScrollView.h"
#include "ui/kit/TableCellView.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

constexpr int spacing = LumidockViewController::rowSpacing;

// Whether the button's icon shows the lit state: the symbol on a white plate, whose top edge is white.
bool showsPlate(const QToolButton& button)
{
    const QImage image = button.icon().pixmap(QSize(20, 20)).toImage();
    return image.pixelColor(10, 1) == QColor(Qt::white);
}

struct HeightCase {
    const char* name;
    // The heights the maker gives the lights' rows, in the list's order; nothing for a row it leaves out.
    std::vector<std::optional<int>> rows;
    int popover;
    int window;
};

class ListHeightTest : public DeviceManagerFixture, public ::testing::WithParamInterface<HeightCase> {};

// The popover's list is as high as its first four rows, each as high as the maker says, with the spacing below each;
// a row the maker leaves out counts nothing and lets no fifth in. The window adds its top bar; without a counted row
// the help box keeps its room.
TEST_P(ListHeightTest, FollowsTheHeightsOfTheFirstFourRows)
{
    const HeightCase& c = GetParam();
    const QList<LightDevice*> lights = m_rig.bringUpLights(std::vector<const char*>(c.rows.size(), "Vantor Vell"));
    // Controlled: no line above the rows. Named after the start, which drops a rename made while not controlled.
    m_rig.manager().start();
    LightRig::nameInListOrder(lights);
    QHash<const LightDevice*, std::optional<int>> heights;
    for (qsizetype index = 0; index < lights.size(); ++index) {
        heights.insert(lights.at(index), c.rows.at(static_cast<std::size_t>(index)));
    }
    LumidockViewController list(m_rig.manager());
    list.setCellMaker(DeviceCellMaker{
        .makeRow = PlainDeviceCell::maker().makeRow,
        .rowHeight = [&heights](const LightDevice& light) { return heights.value(&light); },
    });

    EXPECT_EQ(list.tableHeight(false), c.popover);
    EXPECT_EQ(list.tableHeight(true), c.window);
    EXPECT_EQ(list.rows().size(), lights.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListHeightTest,
    ::testing::Values(
        HeightCase{"NoLight", {}, 300, 340},
        HeightCase{"TwoRows", {100, 50}, 150 + 2 * spacing, 150 + 2 * spacing + 40},
        HeightCase{"SixRowsCountFour", {100, 50, 70, 30, 20, 10}, 250 + 4 * spacing, 250 + 4 * spacing + 40},
        HeightCase{"ARowLeftOut", {100, std::nullopt, 50}, 150 + 2 * spacing, 150 + 2 * spacing + 40},
        HeightCase{"ARowLeftOutLetsNoFifthIn", {std::nullopt, 10, 20, 30, 40}, 60 + 3 * spacing, 60 + 3 * spacing + 40},
        HeightCase{"EveryRowLeftOut", {std::nullopt, std::nullopt}, 300, 340}),
    [](const ::testing::TestParamInfo<HeightCase>& info) { return std::string(info.param.name); });

class LumidockViewControllerTest : public DeviceManagerFixture {};

// Rows come from the cell maker in the list's order, each made for its light; only the last is marked last.
TEST_F(LumidockViewControllerTest, RowsAreMadeInTheListsOrderAndOnlyTheLastIsMarkedLast)
{
    const QList<LightDevice*> lights = m_rig.bringUpLights({"Vantor Vell", "Strano", "Halvo"});
    LightRig::nameInListOrder(lights);
    QList<const LightDevice*> madeFor;
    LumidockViewController list(m_rig.manager());
    list.setCellMaker(DeviceCellMaker{
        .makeRow = [&madeFor](const LightDevice* light, QWidget* parent) -> TableCellView* {
            madeFor.append(light);
            return new TableCellView(parent);
        },
        .rowHeight = PlainDeviceCell::maker().rowHeight,
    });

    EXPECT_EQ(madeFor, QList<const LightDevice*>(lights.cbegin(), lights.cend()));
    const QList<TableCellView*> rows = list.rows();
    ASSERT_EQ(rows.size(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(rows.at(row)->objectValue(), lights.at(row));
        EXPECT_EQ(rows.at(row)->isLastRow(), row == 2) << row;
    }

    madeFor.clear();
    TableCellView* outside = list.cellForRow(7, &list);
    EXPECT_EQ(madeFor, QList<const LightDevice*>{nullptr}) << "a row outside the list must not fail";
    EXPECT_EQ(outside->objectValue(), nullptr);
}

// Until a richer maker comes the rows are plain: the light's name, at one height whatever the light's kind.
TEST_F(LumidockViewControllerTest, PlainRowsShowTheNameAtTheirHeight)
{
    const QList<LightDevice*> lights = m_rig.bringUpLights({"Vantor Vell", "Strano"});
    LightRig::nameInListOrder(lights);
    LumidockViewController list(m_rig.manager());
    const QList<TableCellView*> rows = list.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0)->height(), PlainDeviceCell::rowHeight);
    EXPECT_EQ(rows.at(1)->height(), PlainDeviceCell::rowHeight);
    EXPECT_EQ(list.tableHeight(false), 2 * (PlainDeviceCell::rowHeight + spacing));
    EXPECT_EQ(WidgetInput::accessibleName(*rows.at(0)->findChild<QWidget*>()), lights.at(0)->name());
}

TEST_F(LumidockViewControllerTest, TheHelpBoxTakesTheListsPlaceWhileNoLightIsVisible)
{
    LumidockViewController list(m_rig.manager());
    list.show();
    EXPECT_TRUE(list.helpBox()->isVisible());
    EXPECT_FALSE(list.scrollView()->isVisible());
    EXPECT_FALSE(list.shouldDisplayMainPowerButton());
    EXPECT_FALSE(list.mainPowerButton()->isVisible());
    EXPECT_FALSE(showsPlate(*list.mainPowerButton()));
    EXPECT_EQ(list.mainPowerButton()->toolTip(), QStringLiteral("Switch all accessories on"));

    m_rig.bringUpLights({"Vantor Vell", "Halvo"});
    EXPECT_FALSE(list.helpBox()->isVisible());
    EXPECT_TRUE(list.scrollView()->isVisible());
    EXPECT_EQ(list.rows().size(), 2);
    EXPECT_TRUE(list.mainPowerButton()->isVisible()) << "more than one light: the button shows";
}

// The button shows what a click would do: switch on while at most half of the lights are on (integer half).
TEST_F(LumidockViewControllerTest, MainPowerButtonFollowsTheConfirmedLights)
{
    const QList<LightDevice*> lights = m_rig.bringUpLights({"Vantor Vell", "Halvo", "Vantor Kesh"});
    LumidockViewController list(m_rig.manager());
    const struct {
        int lit;
        bool plate;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lit << " of 3 on");
        for (int i = 0; i < lights.size(); ++i) {
            lights.at(i)->setPowerOn(i < c.lit);
        }
        m_rig.services().notificationCenter.post(DeviceNotifications::deviceConfigurationChanged, lights.at(0));
        EXPECT_EQ(showsPlate(*list.mainPowerButton()), c.plate);
        EXPECT_EQ(list.mainPowerButton()->toolTip(),
                  c.plate ? QStringLiteral("Switch all accessories off") : QStringLiteral("Switch all accessories on"));
        EXPECT_EQ(list.mainPowerButton()->accessibleName(), list.mainPowerButton()->toolTip());
    }
}

// The colour of the symbol the button's icon shows: its most opaque pixel's.
QColor symbolColour(const QToolButton& button, QIcon::Mode mode)
{
    const QImage image = button.icon().pixmap(QSize(20, 20), mode).toImage();
    QColor strongest;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (!strongest.isValid() || pixel.alpha() > strongest.alpha()) {
                strongest = pixel;
            }
        }
    }
    strongest.setAlpha(255);
    return strongest;
}

// The symbol of "switch all on" is in the button's text colour of the theme the window shows now, also after the
// theme changed under the open window (it kept the old one's, and vanished on the new background), and greyed while
// the button is disabled.
TEST_F(LumidockViewControllerTest, MainPowerSymbolFollowsAChangeOfThemeAndGreysOut)
{
    const QPalette before = QApplication::palette();
    m_rig.bringUpLights({"Vantor Vell", "Halvo"});
    const QList<ThemePalette> themes = themePalettes();
    applyThemePalette(themes.at(0).palette);
    LumidockViewController list(m_rig.manager());
    ASSERT_TRUE(WidgetInput::showActive(list));
    ASSERT_TRUE(list.mainPowerButton()->isVisible());
    for (const ThemePalette& theme : {themes.at(1), themes.at(0)}) {
        SCOPED_TRACE(theme.name.toStdString());
        applyThemePalette(theme.palette);
        // A window hears of the application's new palette through a posted event, as under the running program.
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(list.palette().color(QPalette::Window), theme.palette.color(QPalette::Window));
        EXPECT_EQ(symbolColour(*list.mainPowerButton(), QIcon::Normal),
                  theme.palette.color(QPalette::Active, QPalette::ButtonText));
        EXPECT_EQ(symbolColour(*list.mainPowerButton(), QIcon::Disabled),
                  theme.palette.color(QPalette::Disabled, QPalette::ButtonText));
    }
    QApplication::setPalette(before);
}

TEST_F(LumidockViewControllerTest, MainPowerButtonSwitchesEveryLightAndTheLightsTakeIt)
{
    const QList<LightDevice*> lights = m_rig.bringUpLights({"Vantor Vell", "Halvo"});
    m_rig.manager().start();
    LumidockViewController list(m_rig.manager());
    ASSERT_TRUE(WidgetInput::showActive(list));

    QTest::mouseClick(list.mainPowerButton(), Qt::LeftButton);

    ASSERT_TRUE(m_rig.advanceUntil([this] {
        return std::all_of(m_rig.simulations().begin(), m_rig.simulations().end(), [](const SimulatedLight* light) {
            return light->state(LightDocument::Lights)["lights"][0]["on"] == 1;
        });
    })) << "both lights were switched on";
    EXPECT_TRUE(lights.at(0)->powerOn());
    m_rig.manager().stop();
}

TEST_F(LumidockViewControllerTest, WheelEventsWithASidewaysPartAlsoReachTheEnclosingView)
{
    struct Recorder final : QWidget {
        int wheels = 0;
        void wheelEvent(QWheelEvent* event) override
        {
            ++wheels;
            event->accept();
        }
    } around;
    auto* view = new VerticalOnlyScrollView(&around);
    view->resize(100, 100);
    auto* content = new QWidget;
    content->setFixedSize(100, 1000);
    view->setWidget(content);
    around.show();
    // Where the platform delivers a wheel over the list.
    const auto wheel = [view](QPoint delta) {
        QWheelEvent event(QPointF(5, 5), view->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), delta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &event);
    };

    wheel(QPoint(0, -120));
    EXPECT_EQ(around.wheels, 0);
    wheel(QPoint(-120, 0));
    EXPECT_EQ(around.wheels, 1);
    wheel(QPoint(30, -30));
    EXPECT_EQ(around.wheels, 2);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
