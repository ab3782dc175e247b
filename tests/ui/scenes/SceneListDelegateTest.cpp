#include "ui/scenes/SceneListDelegate.h"
#include "tests/support/ui/TransparentRender.h"
#include "ui/scenes/SceneListModel.h"

#include <QListView>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The selected scene is marked across the whole row, up to its trailing edge where the running scene's mark sits,
// whether or not the selected scene is the one running.
TEST(SceneListDelegateTest, TheSelectionSpansTheWholeRow)
{
    QListView view;
    QStandardItemModel model;
    for (const bool running : {false, true}) {
        auto* item = new QStandardItem(QStringLiteral("Sunset"));
        item->setData(running, SceneListModel::checkmarkRole);
        model.appendRow(item);
    }
    view.setModel(&model);
    view.setItemDelegate(new SceneListDelegate(&view));
    view.resize(240, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        view.setCurrentIndex(model.index(row, 0));
        const QImage image = view.viewport()->grab().toImage();
        const QRect shown = view.visualRect(model.index(row, 0));
        // In the middle of the row, past its name, and at its last pixels beside the mark.
        const QColor selection = image.pixelColor(shown.center());
        EXPECT_NE(selection, view.palette().color(QPalette::Base));
        EXPECT_TRUE(colorsClose(image.pixelColor(shown.right() - 1, shown.center().y()), selection));
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
