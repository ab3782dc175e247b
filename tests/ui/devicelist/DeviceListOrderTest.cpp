#include "devices/light/LightDevice.h"
#include "devices/manager/DeviceManager.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/ui/WidgetInput.h"
#include "tests/ui/devicelist/RowEvents.h"
#include "ui/devicelist/LumidockViewController.h"
#include "ui/kit/TableCellView.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct OrderCase {
    const char* name;
    // In the order the lights answer, which is the manager's order of its lights.
    std::vector<const char*> lightNames;
    std::vector<const char*> serialNumbers;
    // The list's rows as indices of the lights above.
    std::vector<int> rows;
    // Then one light is renamed, and the rows follow.
    std::optional<std::pair<int, const char*>> rename = std::nullopt;
    std::vector<int> rowsAfterRename = {};
};

// A failure names its case.
void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << c.name;
}

// The list of lights in name order, over simulated lights that answer in another order.
class DeviceListOrderTest : public DeviceManagerFixture, public ::testing::WithParamInterface<OrderCase> {
protected:
    void SetUp() override
    {
        DeviceManagerFixture::SetUp();
        // The user's language decides how names sort.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        DeviceManagerFixture::TearDown();
    }

    // The lights, listed in this order, each with its serial number and then given its name.
    QList<LightDevice*> bringUpNamed(const OrderCase& c)
    {
        QList<LightDevice*> lights;
        for (std::size_t index = 0; index < c.lightNames.size(); ++index) {
            SimulatedLight& simulated =
                m_rig.simulate(QStringLiteral("Vantor Vell"), QString::fromUtf8(c.serialNumbers.at(index)),
                               QStringLiteral("127.0.0.%1").arg(index + 2));
            lights.append(LightRig::addLight(m_rig.manager(), simulated, QStringLiteral("Light %1").arg(index + 1)));
            if (!m_rig.untilListed(m_rig.manager(), static_cast<int>(index) + 1)) {
                ADD_FAILURE() << "light " << index << " was not listed";
            }
        }
        for (std::size_t index = 0; index < c.lightNames.size(); ++index) {
            lights.at(static_cast<qsizetype>(index))->setName(QString::fromUtf8(c.lightNames.at(index)));
        }
        return lights;
    }

    // The names of the rows, top down.
    static std::vector<std::string> rowNames(const LumidockViewController& list)
    {
        std::vector<std::string> names;
        for (const TableCellView* row : list.rows()) {
            const auto* light = qobject_cast<const LightDevice*>(row->objectValue());
            names.push_back(light != nullptr ? light->name().toStdString() : std::string("(no light)"));
        }
        return names;
    }

    static std::vector<std::string> namesOf(const QList<LightDevice*>& lights, const std::vector<int>& indices)
    {
        std::vector<std::string> names;
        for (const int index : indices) {
            names.push_back(lights.at(index)->name().toStdString());
        }
        return names;
    }
};

TEST_P(DeviceListOrderTest, RowsFollowTheNames)
{
    const OrderCase& c = GetParam();
    const QList<LightDevice*> lights = bringUpNamed(c);
    ASSERT_EQ(m_rig.manager().devices(), lights) << "the lights must answer in the case's order";
    LumidockViewController list(m_rig.manager());
    EXPECT_EQ(rowNames(list), namesOf(lights, c.rows));
    if (!c.rename) {
        return;
    }
    const auto [renamed, newName] = *c.rename;
    lights.at(renamed)->setName(QString::fromUtf8(newName));
    EXPECT_EQ(rowNames(list), namesOf(lights, c.rowsAfterRename));
    // The rows are the lights' own and the last one knows it.
    const QList<TableCellView*> rows = list.rows();
    ASSERT_EQ(rows.size(), lights.size());
    EXPECT_EQ(rows.constLast()->objectValue(), lights.at(c.rowsAfterRename.back()));
    EXPECT_TRUE(rows.constLast()->isLastRow());
    EXPECT_FALSE(rows.constFirst()->isLastRow());
}

// Rows made while the list is open are made from the list sorted once for all of them: lights that arrive between
// two others take their places by name (their own, "Vantor Vell"), then by serial number whatever order they came
// in, and only the last row is marked last.
TEST_F(DeviceListOrderTest, LightsThatArriveWhileTheListIsOpenTakeTheirPlacesByName)
{
    const OrderCase first{"", {"Zulu", "Alpha"}, {"SN-1", "SN-2"}, {1, 0}};
    QList<LightDevice*> lights = bringUpNamed(first);
    LumidockViewController list(m_rig.manager());
    ASSERT_EQ(rowNames(list), namesOf(lights, {1, 0}));
    // A mark on the rows there are: one made anew for the light would not carry it.
    for (TableCellView* row : list.rows()) {
        row->setProperty("marked", true);
    }
    const auto marked = [](const TableCellView* row) { return row->property("marked").toBool(); };

    for (const char* serial : {"SN-4", "SN-3"}) {
        SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Vell"), QString::fromUtf8(serial),
                                                   QStringLiteral("127.0.0.%1").arg(lights.size() + 2));
        lights.append(LightRig::addLight(m_rig.manager(), simulated, QString::fromUtf8(serial)));
        ASSERT_TRUE(m_rig.untilListed(m_rig.manager(), static_cast<int>(lights.size())));
    }
    std::vector<const LightDevice*> rowLights;
    for (const TableCellView* row : list.rows()) {
        rowLights.push_back(qobject_cast<const LightDevice*>(row->objectValue()));
    }
    EXPECT_EQ(rowLights, (std::vector<const LightDevice*>{lights.at(1), lights.at(3), lights.at(2), lights.at(0)}));
    const QList<TableCellView*> rows = list.rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(std::count_if(rows.cbegin(), rows.cend(), [](const TableCellView* row) { return row->isLastRow(); }), 1);
    EXPECT_TRUE(rows.constLast()->isLastRow());
    // The lights that came touched their own rows only, above and below.
    EXPECT_TRUE(marked(rows.at(0)));
    EXPECT_TRUE(marked(rows.at(3)));

    // One that goes takes its row away and leaves the others' alone.
    m_rig.manager().removeDevice(*lights.at(3)->bonjourService());
    const QList<TableCellView*> after = list.rows();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.at(1)->objectValue(), lights.at(2));
    EXPECT_TRUE(marked(after.at(0)));
    EXPECT_TRUE(marked(after.at(2)));
}

// A light that comes or goes while the list is on screen touches its own row: the rows above it are neither laid out
// nor drawn again, and neither are those below when it comes or goes at the bottom. The lights that come take their
// own name, "Vantor Vell".
TEST_F(DeviceListOrderTest, ALightThatComesOrGoesDrawsNoOtherRowAgain)
{
    QList<LightDevice*> lights = bringUpNamed(OrderCase{"", {"Alpha", "Whiskey"}, {"SN-1", "SN-2"}, {0, 1}});
    LumidockViewController list(m_rig.manager());
    list.resize(TableCellView::rowWidth, 1000);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const auto settle = [&list] { RowEvents::settle(list); };
    settle();
    RowEvents events;
    const auto watched = [&](qsizetype index) {
        TableCellView* row = list.rows().value(index);
        if (row != nullptr) {
            events.watch(row);
        }
        return row;
    };
    TableCellView* alpha = watched(0);
    TableCellView* whiskey = watched(1);
    ASSERT_NE(whiskey, nullptr);
    // A row drawn again would be seen.
    whiskey->update();
    settle();
    ASSERT_EQ(events.paints(whiskey), 1);
    events.clear();
    const auto arrive = [&](const char* serial) {
        const auto listed = static_cast<int>(m_rig.manager().devices().size()) + 1;
        SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Vell"), QString::fromUtf8(serial),
                                                   QStringLiteral("127.0.0.%1").arg(lights.size() + 2));
        lights.append(LightRig::addLight(m_rig.manager(), simulated, QString::fromUtf8(serial)));
        ASSERT_TRUE(m_rig.untilListed(m_rig.manager(), listed));
        settle();
    };
    const auto untouched = [&events](const TableCellView* row) {
        return ::testing::AssertionResult(events.untouched(row))
               << events.moves(row) << " moves, " << events.resizes(row) << " resizes, " << events.paints(row)
               << " paints";
    };

    arrive("SN-3");
    EXPECT_TRUE(untouched(alpha));
    // Below it, a row moves, as it is, and shows where it went.
    EXPECT_EQ(events.moves(whiskey), 1);
    EXPECT_EQ(events.resizes(whiskey), 0);
    TableCellView* arrived = watched(1);
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->objectValue(), lights.at(2));
    events.clear();

    m_rig.manager().removeDevice(*lights.at(1)->bonjourService());
    settle();
    ASSERT_EQ(list.rows().size(), 2);
    EXPECT_TRUE(untouched(alpha));
    EXPECT_TRUE(untouched(arrived));
    events.clear();

    arrive("SN-4");
    ASSERT_EQ(list.rows().size(), 3);
    EXPECT_EQ(list.rows().at(2)->objectValue(), lights.at(3));
    EXPECT_TRUE(untouched(alpha));
    EXPECT_TRUE(untouched(arrived));
}

// The keyboard goes from the top bar through the rows in the list's order, also after lights came between the rows
// there were, one went and one was renamed to another place: each row's stops join the chain where its row stands.
TEST_F(DeviceListOrderTest, TabWalksTheRowsInTheListsOrderAfterLightsComeGoAndMove)
{
    // Controlled, so that the rows take the keyboard; started first, as the start drops a name given before it.
    m_rig.manager().start();
    QList<LightDevice*> lights =
        bringUpNamed(OrderCase{"", {"Alpha", "Mike", "Whiskey"}, {"SN-1", "SN-2", "SN-3"}, {0, 1, 2}});
    LumidockViewController list(m_rig.manager());
    ASSERT_TRUE(WidgetInput::showActive(list));
    for (const char* serial : {"SN-5", "SN-4"}) {
        SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Vell"), QString::fromUtf8(serial),
                                                   QStringLiteral("127.0.0.%1").arg(lights.size() + 2));
        lights.append(LightRig::addLight(m_rig.manager(), simulated, QString::fromUtf8(serial)));
        ASSERT_TRUE(m_rig.untilListed(m_rig.manager(), static_cast<int>(lights.size())));
    }
    m_rig.manager().removeDevice(*lights.at(1)->bonjourService());
    lights.at(0)->setName(QStringLiteral("Zulu"));
    // Alpha became Zulu; the two that came take their own name.
    const std::vector<std::string> expected{"Vantor Vell", "Vantor Vell", "Whiskey", "Zulu"};
    ASSERT_EQ(rowNames(list), expected);

    // From the main power button, one stop a row (its name), in the rows' order, and back round to the button.
    list.mainPowerButton()->setFocus(Qt::TabFocusReason);
    std::vector<const QWidget*> walked;
    for (std::size_t press = 0; press <= expected.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.push_back(QApplication::focusWidget());
    }
    const QList<TableCellView*> rows = list.rows();
    std::vector<const QWidget*> stops;
    for (const TableCellView* row : rows) {
        stops.push_back(row->findChild<QWidget*>());
    }
    stops.push_back(list.mainPowerButton());
    EXPECT_EQ(walked, stops);

    // Backtab walks the same way back.
    std::vector<const QWidget*> walkedBack;
    for (std::size_t press = 0; press <= expected.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        walkedBack.push_back(QApplication::focusWidget());
    }
    std::vector<const QWidget*> back(stops.rbegin() + 1, stops.rend());
    back.push_back(list.mainPowerButton());
    EXPECT_EQ(walkedBack, back);
    m_rig.manager().stop();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceListOrderTest,
    ::testing::Values(
        OrderCase{"CaseDoesNotCount", {"beta", "Alpha", "Charlie"}, {"SN-1", "SN-2", "SN-3"}, {1, 0, 2}},
        OrderCase{"AccentedLettersSortBesideTheirLetters",
                  {"Zeta", "\u00c9clair", "Echo"},
                  {"SN-1", "SN-2", "SN-3"},
                  {2, 1, 0}},
        // The same name in any case: by serial number, whatever order the lights answered in.
        OrderCase{"EqualNamesFollowTheirSerialNumbers", {"Desk", "desk", "DESK"}, {"SN-C", "SN-A", "SN-B"}, {1, 2, 0}},
        OrderCase{"ARenamedLightMovesToItsNewPlace",
                  {"Alpha", "Bravo", "Charlie"},
                  {"SN-1", "SN-2", "SN-3"},
                  {0, 1, 2},
                  std::pair<int, const char*>{0, "Delta"},
                  {1, 2, 0}},
        OrderCase{"ARenameToAnEqualNameTakesTheSerialNumbersPlace",
                  {"Bravo", "Alpha", "Charlie"},
                  {"SN-2", "SN-3", "SN-1"},
                  {1, 0, 2},
                  std::pair<int, const char*>{2, "alpha"},
                  {2, 1, 0}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

} // namespace LUMIDOCK_UNITY_ID
} // namespace
