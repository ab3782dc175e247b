#include "ui/devicelist/LightRowList.h"
#include "devices/discovery/NetService.h"
#include "devices/light/LightDevice.h"
#include "devices/manager/DeviceManager.h"
#include "devices/manager/DeviceOrder.h"
#include "devices/products/ProductTable.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "ui/devicelist/RowStack.h"
#include "ui/kit/TableCellView.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The row list on its own: a stack of rows and one control before them in the keyboard's order, with no top bar and
// no list around them, over lights made without a network and ordered as the manager orders them.
class LightRowListTest : public DeviceManagerFixture {
protected:
    // A light named as its service is.
    LightDevice& light(const char* name)
    {
        m_lights.push_back(
            ProductTable::row(DeviceType::Code200)
                .make(m_rig.management(),
                      NetService(QString::fromUtf8(name), QStringLiteral("_vlb._tcp."), QStringLiteral("local."))));
        return *m_lights.back();
    }

    // A row whose two buttons, "<light> 1" and "<light> 2", are its Tab stops; none for a light named in
    // m_withoutStops.
    TableCellView* makeRow(LightDevice& shown)
    {
        ++m_made;
        auto* row = new TableCellView(&m_stack);
        auto* layout = new QVBoxLayout(row);
        if (!m_withoutStops.contains(shown.name())) {
            for (const char* number : {"1", "2"}) {
                auto* button = new QToolButton(row);
                button->setObjectName(shown.name() + QLatin1Char(' ') + QLatin1String(number));
                button->setFocusPolicy(Qt::StrongFocus);
                layout->addWidget(button);
            }
        }
        row->setObjectValue(&shown);
        row->setFixedHeight(40);
        return row;
    }

    LightRowList::RowMaker maker()
    {
        return [this](LightDevice& shown) { return makeRow(shown); };
    }

    // The names of the lights of the rows, top down.
    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> names;
        for (const TableCellView* row : m_rows.rows()) {
            names.push_back(qobject_cast<const LightDevice*>(row->objectValue())->name().toStdString());
        }
        return names;
    }

    // The rows' Tab stops in the order of the window's focus chain from the control before the rows, as Tab walks
    // them.
    std::vector<std::string> tabStops() const
    {
        std::vector<std::string> stops;
        for (QWidget* widget = m_start->nextInFocusChain(); widget != m_start; widget = widget->nextInFocusChain()) {
            if ((widget->focusPolicy() & Qt::TabFocus) != 0 && m_stack.isAncestorOf(widget) &&
                widget->isVisibleTo(&m_window)) {
                stops.push_back(widget->objectName().toStdString());
            }
        }
        return stops;
    }

    static std::vector<std::string> stopsOf(const std::vector<const char*>& names)
    {
        std::vector<std::string> stops;
        for (const char* name : names) {
            stops.push_back(std::string(name) + " 1");
            stops.push_back(std::string(name) + " 2");
        }
        return stops;
    }

    std::vector<std::unique_ptr<LightDevice>> m_lights;
    QWidget m_window;
    QToolButton* m_start = new QToolButton(&m_window);
    RowStack& m_stack = *new RowStack(2, &m_window);
    const DeviceOrder m_order{m_rig.manager().deviceSortDescriptors()};
    LightRowList m_rows{m_order, m_stack, *m_start};
    QStringList m_withoutStops;
    int m_made = 0;
};

// Rows come in the lights' order whatever order the lights are listed in; a light that comes takes its place among
// the rows there are, in the stack and in the keyboard's order, and leaves the other rows as they are; one that goes
// takes its row away; only the last row is marked last.
TEST_F(LightRowListTest, RowsAndTheirStopsTakeTheirLightsPlaces)
{
    LightDevice& charlie = light("Charlie");
    LightDevice& alpha = light("Alpha");
    m_rows.follow({&charlie, &alpha}, maker());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Alpha", "Charlie"}));
    EXPECT_EQ(tabStops(), stopsOf({"Alpha", "Charlie"}));
    const QList<TableCellView*> before = m_rows.rows();

    LightDevice& bravo = light("Bravo");
    m_rows.follow({&charlie, &alpha, &bravo}, maker());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
    EXPECT_EQ(tabStops(), stopsOf({"Alpha", "Bravo", "Charlie"}));
    EXPECT_EQ(m_made, 3) << "the rows there were are kept";
    EXPECT_EQ(m_rows.rows().at(0), before.at(0));
    EXPECT_EQ(m_rows.rows().at(2), before.at(1));
    EXPECT_EQ(m_stack.indexOf(m_rows.rows().at(1)), 1);
    for (qsizetype index = 0; index < 3; ++index) {
        EXPECT_EQ(m_rows.rows().at(index)->isLastRow(), index == 2) << index;
    }
    EXPECT_EQ(m_rows.lights(), (QList<LightDevice*>{&alpha, &bravo, &charlie}));

    const QPointer<TableCellView> gone = m_rows.rows().at(0);
    m_rows.follow({&charlie, &bravo}, maker());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Bravo", "Charlie"}));
    EXPECT_EQ(tabStops(), stopsOf({"Bravo", "Charlie"}));
    EXPECT_FALSE(m_rows.contains(&alpha));
    ASSERT_FALSE(gone.isNull()) << "let go later: its question may be open";
    EXPECT_FALSE(gone->isVisibleTo(&m_window));
    EXPECT_EQ(m_stack.count(), 2);
    LightRig::runDeferredDeletes();
    EXPECT_TRUE(gone.isNull());
}

// A renamed light's row moves to the light's new place, and its stops with it.
TEST_F(LightRowListTest, ARenamedLightsRowMovesWithItsStops)
{
    LightDevice& alpha = light("Alpha");
    LightDevice& bravo = light("Bravo");
    LightDevice& charlie = light("Charlie");
    m_rows.follow({&alpha, &bravo, &charlie}, maker());
    const QList<TableCellView*> before = m_rows.rows();

    alpha.setName(QStringLiteral("Delta"));
    m_rows.placeAgain(&alpha);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Bravo", "Charlie", "Delta"}));
    EXPECT_EQ(m_rows.rows(), (QList<TableCellView*>{before.at(1), before.at(2), before.at(0)}));
    EXPECT_EQ(m_stack.indexOf(before.at(0)), 2);
    // The buttons keep the names they were made with.
    EXPECT_EQ(tabStops(), stopsOf({"Bravo", "Charlie", "Alpha"}));
    EXPECT_EQ(m_made, 3);
}

// A row with nothing to stop at is passed over: the next row's stops follow the last stops above it, or the control
// before the rows.
TEST_F(LightRowListTest, ARowWithoutStopsIsPassedOver)
{
    m_withoutStops = {QStringLiteral("Alpha"), QStringLiteral("Charlie")};
    LightDevice& alpha = light("Alpha");
    LightDevice& charlie = light("Charlie");
    m_rows.follow({&alpha, &charlie}, maker());
    EXPECT_TRUE(tabStops().empty());

    LightDevice& bravo = light("Bravo");
    m_rows.follow({&alpha, &charlie, &bravo}, maker());
    LightDevice& delta = light("Delta");
    m_rows.follow({&alpha, &charlie, &bravo, &delta}, maker());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta"}));
    EXPECT_EQ(tabStops(), stopsOf({"Bravo", "Delta"}));
}

// A light the maker has no row for gets none, and is asked for again; a row deleted by other means has every row
// made afresh.
TEST_F(LightRowListTest, RowsMissingOrGoneAreMadeAgain)
{
    LightDevice& alpha = light("Alpha");
    LightDevice& bravo = light("Bravo");
    m_rows.follow({&alpha, &bravo}, [this, &bravo](LightDevice& shown) -> TableCellView* {
        return &shown == &bravo ? nullptr : makeRow(shown);
    });
    EXPECT_EQ(rowNames(), std::vector<std::string>{"Alpha"});
    EXPECT_FALSE(m_rows.contains(&bravo));
    EXPECT_TRUE(m_rows.rows().constFirst()->isLastRow());
    m_rows.follow({&alpha, &bravo}, maker());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(m_made, 2);

    delete m_rows.rows().constFirst();
    EXPECT_EQ(m_stack.count(), 1);
    m_rows.follow({&alpha, &bravo}, maker());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(m_made, 4);
    EXPECT_EQ(m_stack.count(), 2);
    EXPECT_EQ(tabStops(), stopsOf({"Alpha", "Bravo"}));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
