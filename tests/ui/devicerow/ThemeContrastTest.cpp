// Every symbol and mark the interface draws in the palette's or its own named greys must stand out from what lies
// behind it on the program's dark look and on a light theme: each is drawn where the program draws it, and the contrast
// between it and its background measured.
#include "foundation/lightvalues/LightValues.h"
#include "tests/support/LightRecords.h"
#include "tests/support/ui/FocusWalk.h"
#include "tests/support/ui/ThemePalettes.h"
#include "tests/support/ui/WidgetInput.h"
#include "tests/ui/devicerow/DeviceRowFixture.h"
#include "ui/devicerow/VantorTableCellView.h"
#include "ui/favorites/FavoriteActionView.h"
#include "ui/kit/NamedImages.h"
#include "ui/scenes/SceneListDelegate.h"
#include "ui/scenes/SceneListModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The least contrast an outline or a symbol needs to be made out against its background.
constexpr double leastContrast = 3.0;

double luminance(const QColor& colour)
{
    const auto linear = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrastRatio(double first, double second)
{
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// How a mark stands out, as a contrast ratio: the background is the commonest colour in and around the mark's
// rectangle, and the mark the twentieth of the rectangle's pixels that differ from it most (its strokes, without
// their softened edges or what shows between them).
double markContrast(const QImage& image, const QRect& mark)
{
    const QRect around = mark.adjusted(-4, -4, 4, 4).intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    const double ground = luminance(QColor(background));
    std::vector<double> levels;
    const QRect inside = mark.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            levels.push_back(luminance(QColor(image.pixel(x, y))));
        }
    }
    if (levels.empty()) {
        return 1.0;
    }
    std::sort(levels.begin(), levels.end(),
              [ground](double a, double b) { return std::abs(a - ground) > std::abs(b - ground); });
    const size_t strongest = std::max<size_t>(4, levels.size() / 20);
    double sum = 0;
    for (size_t i = 0; i < std::min(strongest, levels.size()); ++i) {
        sum += levels[i];
    }
    return contrastRatio(sum / static_cast<double>(std::min(strongest, levels.size())), ground);
}

// How the mark of the keyboard's focus on the stop stands out, as a contrast ratio: the window drawn with the focus on
// the stop, as Tab leaves it, and with the focus nowhere; each pixel in and around the stop that changed is compared
// with what it was, and the mark is the strongest quarter of them (its strokes, without their softened edges). A
// mark of fewer than a few dozen pixels is no mark: 1.
double focusMarkContrast(QWidget& window, QWidget& stop)
{
    stop.setFocus(Qt::TabFocusReason);
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    const QImage focused = window.grab().toImage();
    stop.clearFocus();
    const QImage unfocused = window.grab().toImage();
    const QRect around =
        QRect(stop.mapTo(&window, QPoint()), stop.size()).adjusted(-3, -3, 3, 3).intersected(focused.rect());
    std::vector<double> changes;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            if (focused.pixel(x, y) != unfocused.pixel(x, y)) {
                changes.push_back(
                    contrastRatio(luminance(QColor(focused.pixel(x, y))), luminance(QColor(unfocused.pixel(x, y)))));
            }
        }
    }
    constexpr size_t leastMarkPixels = 24;
    if (changes.size() < leastMarkPixels) {
        return 1.0;
    }
    std::sort(changes.begin(), changes.end(), std::greater<>());
    const size_t strongest = changes.size() / 4;
    double sum = 0;
    for (size_t i = 0; i < strongest; ++i) {
        sum += changes[i];
    }
    return sum / static_cast<double>(strongest);
}

// A widget ready to be drawn and the rectangle, in its coordinates, where the mark is.
struct Drawn {
    std::unique_ptr<QWidget> widget;
    QRect mark;
};

QRect centred(QSize size, const QRect& within)
{
    return QRect(within.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

Drawn templateImage(const QString& name)
{
    auto button = std::make_unique<QToolButton>();
    button->setAutoRaise(true);
    button->setFixedSize(32, 32);
    button->setIconSize({24, 24});
    button->setIcon(NamedImages::icon(name, button.get()));
    const QRect mark = centred(button->iconSize(), button->rect());
    return {std::move(button), mark};
}

Drawn uncheckedCheckBox()
{
    auto box = std::make_unique<QCheckBox>(QStringLiteral("Studio Mode"));
    box->adjustSize();
    QStyleOptionButton option;
    option.initFrom(box.get());
    const QRect mark = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box.get());
    return {std::move(box), mark};
}

// A free slot among the favourite colours, or the one that adds the edited colour.
Drawn favoriteSlot(bool adds)
{
    auto slot = std::make_unique<FavoriteActionView>();
    if (adds) {
        slot->setAddAction([](FavoriteActionView*) {});
    }
    slot->resize(32, 32);
    const QRect mark = slot->rect();
    return {std::move(slot), mark};
}

// The scene list with the running scene marked, selected or not.
Drawn sceneListMark(bool selected)
{
    auto view = std::make_unique<QListView>();
    auto* model = new QStandardItemModel(view.get());
    for (const char* name : {"Sunset", "Ocean"}) {
        auto* item = new QStandardItem(QString::fromLatin1(name));
        item->setData(true, SceneListModel::checkmarkRole);
        model->appendRow(item);
    }
    view->setModel(model);
    view->setItemDelegate(new SceneListDelegate(view.get()));
    view->resize(240, 120);
    const QModelIndex shown = model->index(selected ? 0 : 1, 0);
    view->setCurrentIndex(model->index(0, 0));
    const QRect row = view->visualRect(shown).translated(view->viewport()->pos());
    const int side = SceneListDelegate::checkmarkSize;
    return {std::move(view), QRect(row.right() - side - 4, row.center().y() - side / 2, side, side)};
}

class ThemeContrastTest : public DeviceRowFixture {
protected:
    void TearDown() override { QApplication::setPalette(m_before); }

    // A light that is off, in a row that opens its settings: its power button and its settings button.
    Drawn rowButton(QToolButton* DeviceRowWidgets::*button)
    {
        m_lights.push_back(makeLight(DeviceType::Code53));
        LightDevice& light = *m_lights.back();
        giveValues(light, true);
        workingValues(light).setLightIsOn(false);
        std::unique_ptr<VantorTableCellView> row = makeRow();
        row->setObjectValue(&light);
        row->resize(360, row->height());
        // Shown, and so laid out to the last child: the buttons are where the picture has them.
        row->show();
        const QToolButton* shown = row->widgets().*button;
        EXPECT_TRUE(shown->isVisible());
        const QRect mark = centred(shown->iconSize(), QRect(shown->mapTo(row.get(), QPoint()), shown->size()));
        return {std::move(row), mark};
    }

    const QPalette m_before = QApplication::palette();
    std::vector<std::unique_ptr<LightDevice>> m_lights;
};

TEST_F(ThemeContrastTest, SymbolsMarksAndCheckBoxesStandOutOnDarkAndLightThemes)
{
    std::vector<std::pair<QString, std::function<Drawn()>>> samples = {
        {QStringLiteral("power button of a light that is off"),
         [this] { return rowButton(&DeviceRowWidgets::powerButton); }},
        {QStringLiteral("settings button of a row"),
         [this] { return rowButton(&DeviceRowWidgets::deviceSettingsButton); }},
        {QStringLiteral("unchecked check box"), uncheckedCheckBox},
        {QStringLiteral("free favourite slot"), [] { return favoriteSlot(false); }},
        {QStringLiteral("favourite slot that adds the colour"), [] { return favoriteSlot(true); }},
        {QStringLiteral("mark of the running scene"), [] { return sceneListMark(false); }},
        {QStringLiteral("mark of the running scene, selected"), [] { return sceneListMark(true); }},
    };
    for (const QString& name : NamedImages::names()) {
        if (NamedImages::isTemplate(name)) {
            samples.emplace_back(QStringLiteral("image ") + name, [name] { return templateImage(name); });
        }
    }
    ASSERT_GT(samples.size(), 10U);
    for (const ThemePalette& theme : themePalettes()) {
        applyThemePalette(theme.palette);
        for (const auto& [name, draw] : samples) {
            const Drawn drawn = draw();
            const QImage image = drawn.widget->grab().toImage();
            EXPECT_GE(markContrast(image, drawn.mark), leastContrast)
                << name.toStdString() << " on " << theme.name.toStdString();
        }
    }
}

// The mark of the keyboard's focus on every kind of control the windows have, and on each control of a row, stands out
// from what lies around it (Fusion's own mark was a faint tint of the accent, about 1.4:1 on a dark row).
TEST_F(ThemeContrastTest, FocusMarksStandOutOnDarkAndLightThemes)
{
    for (const ThemePalette& theme : themePalettes()) {
        applyThemePalette(theme.palette);
        SCOPED_TRACE(theme.name.toStdString());
        QWidget window;
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QPushButton(QStringLiteral("Check Now")));
        auto* help = new QToolButton;
        help->setText(QStringLiteral("?"));
        layout->addWidget(help);
        layout->addWidget(new QCheckBox(QStringLiteral("Hide this light")));
        layout->addWidget(new QLineEdit(QStringLiteral("Key Light")));
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("Power-on behaviour"), QStringLiteral("Last state")});
        layout->addWidget(combo);
        auto* tabs = new QTabBar;
        tabs->addTab(QStringLiteral("General"));
        tabs->addTab(QStringLiteral("Colors"));
        tabs->setFocusPolicy(Qt::TabFocus);
        layout->addWidget(tabs);
        m_lights.push_back(makeLight(DeviceType::Code53));
        LightDevice& light = *m_lights.back();
        giveValues(light, true);
        std::unique_ptr<VantorTableCellView> row = makeRow();
        row->setObjectValue(&light);
        layout->addWidget(row.release());
        window.resize(360, window.sizeHint().height());
        ASSERT_TRUE(WidgetInput::showActive(window));
        const QList<QWidget*> stops = FocusWalk::tabStops(window);
        ASSERT_GT(stops.size(), 8);
        for (QWidget* stop : stops) {
            EXPECT_GE(focusMarkContrast(window, *stop), leastContrast) << FocusWalk::describe(stop).toStdString();
        }
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
