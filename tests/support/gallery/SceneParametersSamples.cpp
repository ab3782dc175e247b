/*
 * Builds two samples of the scene parameter views: a grid with a slider, two colour rows and a
 * hint, and a tab view with coloured edge lines. addParameter() adds the rows that pair a title
 * with an editor.
 */
#include "tests/support/gallery/Gallery.h"
#include "ui/sceneparameters/SceneParametersGridRow.h"
#include "ui/sceneparameters/SceneParametersGridView.h"
#include "ui/sceneparameters/SceneParametersTabView.h"
#include "ui/sliders/IntegerSlider.h"

#include <QLabel>

namespace {

// Puts the title in the first column and the editor in the second, then sets the height on the row
// that addRow() returns.
void addParameter(SceneParametersGridView& grid, const QString& title, QWidget* editor, double height)
{
    grid.addRow({new QLabel(title), editor})->setHeight(height);
}

} // namespace

QList<GallerySample> sceneParametersSamples()
{
    return {
        {QStringLiteral("grid with grouped colour rows"),
         [] {
             auto grid = std::make_unique<SceneParametersGridView>();
             auto* speed = new IntegerSlider;
             speed->setRange(500, 10000);
             speed->setValue(4000);
             addParameter(*grid, QStringLiteral("Speed:"), speed, 24);
             addParameter(*grid, QStringLiteral("First Colour:"), new QLabel(QStringLiteral("●")), 32);
             addParameter(*grid, QStringLiteral("Second Colour:"), new QLabel(QStringLiteral("●")), 32);
             SceneParametersGridRow* hint =
                 grid->addRow({new QLabel(QStringLiteral("Colours blend slowly.")), nullptr});
             // The hint has no editor, so its text takes both columns.
             hint->mergeCells(0, 2);
             hint->setHeight(24);
             // Rows count from 0: the speed is row 0 and the first colour row 1. A row inserted
             // above would shift these numbers.
             grid->setGroupedRows(QList<SceneParametersGridView::RowRange>{{1, 3}});
             return std::unique_ptr<QWidget>(std::move(grid));
         },
         QSize(320, 140)},
        {QStringLiteral("tab view with edge lines"),
         [] {
             auto tabs = std::make_unique<SceneParametersTabView>();
             tabs->setLineColor(QColor(0xC8, 0xC8, 0xCE));
             return std::unique_ptr<QWidget>(std::move(tabs));
         },
         QSize(240, 120)},
    };
}
