// Every symbol and mark the interface draws in the palette's or its own named greys must stand out from what lies
// behind it on the program's dark look and on a light theme: each is drawn where the program draws it, and the contrast
// between it and its background measured.
#include "foundation/lightvalues/LightValues.h"
#include "tests/support/LightRecords.h"
#include "tests/support/ui/FocusWalk.h"
#include "tests/support/ui/ThemePalettes.h"
#include "tests/support/ui/WidgetInput.h"
#include "tests/ui/devicerow/DeviceRowFixture.h"
#include "tests/ui/presentation/RecordsForTests.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/colorpicker/LumidockColorWell.h"
#include "ui/devicerow/VantorTableCellView.h"
#include "ui/favorites/FavoriteActionView.h"
#include "ui/kit/NamedImages.h"
#include "ui/scenes/SceneListDelegate.h"
#include "ui/scenes/SceneListModel.h"
#include "ui/sliders/ColorTemperatureSlider.h"
#include "ui/sliders/TooltipSliderCell.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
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

// The commonest colour in and around the mark's rectangle: what the mark lies on.
QRgb backgroundAround(const QImage& image, const QRect& mark)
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
    return background;
}

// The mean of the measure over the twentieth of the rectangle's pixels where it is largest: a mark's strokes, without
// their softened edges or what shows between them.
double strongestTwentieth(const QImage& image, const QRect& mark, const std::function<double(QRgb)>& measure)
{
    std::vector<double> levels;
    const QRect inside = mark.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            levels.push_back(measure(image.pixel(x, y)));
        }
    }
    if (levels.empty()) {
        return 0.0;
    }
    std::sort(levels.begin(), levels.end(), std::greater<>());
    const size_t strongest = std::min(levels.size(), std::max<size_t>(4, levels.size() / 20));
    double sum = 0;
    for (size_t i = 0; i < strongest; ++i) {
        sum += levels[i];
    }
    return sum / static_cast<double>(strongest);
}

// How a mark stands out from its background, as a contrast ratio.
double markContrast(const QImage& image, const QRect& mark)
{
    const double ground = luminance(QColor(backgroundAround(image, mark)));
    return std::max(1.0, strongestTwentieth(image, mark, [ground](QRgb pixel) {
                        return contrastRatio(luminance(QColor(pixel)), ground);
                    }));
}

// How far a mark's colours lie from its background's, as a distance in RGB (0 to 441): fading a mark by half its
// opacity halves it, whatever its colours.
double markDistance(const QImage& image, const QRect& mark)
{
    const QRgb ground = backgroundAround(image, mark);
    return strongestTwentieth(image, mark, [ground](QRgb pixel) {
        return std::hypot(qRed(pixel) - qRed(ground), qGreen(pixel) - qGreen(ground), qBlue(pixel) - qBlue(ground));
    });
}

// How the mark of the keyboard's focus on the stop stands out, as a contrast ratio: the window drawn with the focus on
// the stop, as Tab leaves it, and with the focus nowhere; each pixel in and around the stop that changed is compared
// with what it was, and the mark is the strongest quarter of them (its strokes, without their softened edges). A
// mark of fewer than a few dozen pixels is no mark: 1.
double focusMarkContrast(QWidget& window, QWidget& stop, const std::optional<QRect>& within = std::nullopt)
{
    stop.setFocus(Qt::TabFocusReason);
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    const QImage focused = window.grab().toImage();
    stop.clearFocus();
    const QImage unfocused = window.grab().toImage();
    const QRect around = within.value_or(QRect(stop.mapTo(&window, QPoint()), stop.size()).adjusted(-3, -3, 3, 3))
                             .intersected(focused.rect());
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

// A favourite colour close to a light row's background: warm white, or black.
Drawn favoriteColor(const QColor& colour)
{
    auto slot = std::make_unique<FavoriteActionView>();
    slot->appearance().setColor(colour);
    slot->resize(32, 32);
    const QRect mark = slot->rect();
    return {std::move(slot), mark};
}

// The colour picker's swatch showing white, as a strip's shows while it plays a scene: its edge.
Drawn whiteColourWell()
{
    auto well = std::make_unique<LumidockColorWell>();
    well->setColor(QColor(Qt::white));
    well->resize(40, 24);
    const QRect mark = well->rect();
    return {std::move(well), mark};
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
        {QStringLiteral("warm white favourite colour"), [] { return favoriteColor(QColor(255, 236, 214)); }},
        {QStringLiteral("white favourite colour"), [] { return favoriteColor(QColor(Qt::white)); }},
        {QStringLiteral("black favourite colour"), [] { return favoriteColor(QColor(Qt::black)); }},
        {QStringLiteral("colour swatch showing white"), whiteColourWell},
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

// The keyboard's focus on a list whose current item is selected, as the scenes tab's list has it: the mark lies on the
// selection's highlight, which is of the focus colour's kind (it was drawn in the one colour on the other: 1:1 on the
// light theme). Measured inside the item, so that nothing else the focus changes counts.
TEST_F(ThemeContrastTest, FocusMarkOnASelectedItemOfAListStandsOut)
{
    for (const ThemePalette& theme : themePalettes()) {
        applyThemePalette(theme.palette);
        for (const bool scenesDelegate : {true, false}) {
            SCOPED_TRACE(theme.name.toStdString() + (scenesDelegate ? ", scene list" : ", plain list"));
            QWidget window;
            window.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&window);
            auto* list = new QListView;
            auto* model = new QStandardItemModel(list);
            for (const char* name : {"Sunset", "Ocean", "Forest"}) {
                model->appendRow(new QStandardItem(QString::fromLatin1(name)));
            }
            list->setModel(model);
            if (scenesDelegate) {
                list->setItemDelegate(new SceneListDelegate(list));
            }
            layout->addWidget(list);
            window.resize(240, 200);
            ASSERT_TRUE(WidgetInput::showActive(window));
            const QModelIndex current = model->index(1, 0);
            list->setCurrentIndex(current);
            ASSERT_TRUE(list->selectionModel()->isSelected(current));
            const QRect item =
                list->visualRect(current).translated(list->viewport()->mapTo(&window, QPoint())).adjusted(1, 1, -1, -1);
            EXPECT_GE(focusMarkContrast(window, *list, item), leastContrast);
        }
    }
}

// The row's drawn symbols (the power button's, the Wi-Fi strength's) follow a change of theme while the row shows, as
// the desktop's scheme changes under an open window: they were drawn once in the text colour of the theme they were
// made on, and stood at 1.1:1 on the new background.
TEST_F(ThemeContrastTest, RowSymbolsFollowAChangeOfTheme)
{
    const QList<ThemePalette> themes = themePalettes();
    for (const bool toLight : {true, false}) {
        const ThemePalette& from = themes.at(toLight ? 0 : 1);
        const ThemePalette& to = themes.at(toLight ? 1 : 0);
        SCOPED_TRACE(from.name.toStdString() + " to " + to.name.toStdString());
        applyThemePalette(from.palette);
        m_lights.push_back(makeLight(DeviceType::Code57));
        LightDevice& strip = *m_lights.back();
        giveValues(strip, false);
        workingValues(strip).setLightIsOn(false);
        strip.setWifiInfo(wifiRecord(Json{{"rssi", -30}}), wholeRecordKey());
        QWidget window;
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        std::unique_ptr<VantorTableCellView> made = makeRow();
        VantorTableCellView* row = made.release();
        row->setObjectValue(&strip);
        layout->addWidget(row);
        window.resize(360, window.sizeHint().height());
        ASSERT_TRUE(WidgetInput::showActive(window));

        applyThemePalette(to.palette);
        // A window hears of the application's new palette through a posted event, as under the running program.
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(row->palette().color(QPalette::WindowText), to.palette.color(QPalette::WindowText));
        const QImage image = window.grab().toImage();
        for (QWidget* symbol :
             std::initializer_list<QWidget*>{row->widgets().powerButton, row->widgets().wifiSignalStrengthImageView}) {
            ASSERT_TRUE(symbol->isVisible()) << FocusWalk::describe(symbol).toStdString();
            const QSize side =
                symbol == row->widgets().powerButton ? row->widgets().powerButton->iconSize() : QSize(16, 16);
            const QRect mark = centred(side, QRect(symbol->mapTo(&window, QPoint()), symbol->size()));
            EXPECT_GE(markContrast(image, mark), leastContrast) << FocusWalk::describe(symbol).toStdString();
        }
    }
}

// While the lights are not controlled the list disables its rows: the row's drawn parts fade with the rest (the power
// symbol, lit or not, the Wi-Fi strength, the temperature track, the colour field and its swatch), where they stayed
// at full strength while the rest of the row greyed out.
TEST_F(ThemeContrastTest, RowSymbolsAndColourFieldsFadeInADisabledRow)
{
    struct Part {
        QString name;
        std::function<QRect(const VantorTableCellView&, const QWidget&)> area;
    };
    const auto at = [](const QWidget& part, const QWidget& window, const QRect& inside) {
        return inside.translated(part.mapTo(&window, QPoint()));
    };
    const auto icon = [at](const QWidget& part, const QWidget& window, QSize side) {
        return at(part, window, centred(side, part.rect()));
    };
    const auto powerSymbol = [icon](const VantorTableCellView& row, const QWidget& window) {
        return icon(*row.widgets().powerButton, window, row.widgets().powerButton->iconSize());
    };
    const std::vector<std::tuple<DeviceType, bool, std::vector<Part>>> rows = {
        {DeviceType::Code57,
         false,
         {{QStringLiteral("power symbol"), powerSymbol},
          {QStringLiteral("Wi-Fi strength"),
           [icon](const VantorTableCellView& row, const QWidget& window) {
               return icon(*row.widgets().wifiSignalStrengthImageView, window, {16, 16});
           }},
          {QStringLiteral("colour field"),
           [at](const VantorTableCellView& row, const QWidget& window) {
               return at(*row.widgets().colorPicker, window, row.widgets().colorPicker->pickerRect().toRect());
           }},
          {QStringLiteral("colour swatch"),
           [at](const VantorTableCellView& row, const QWidget& window) {
               const QWidget& well = *row.widgets().colorPicker->colorWell();
               return at(well, window, well.rect());
           }}}},
        {DeviceType::Code53,
         true,
         {{QStringLiteral("lit power symbol"), powerSymbol},
          {QStringLiteral("temperature track"),
           [at](const VantorTableCellView& row, const QWidget& window) {
               // The longer stretch of the track beside the knob, whose colour stays.
               const TooltipSlider& slider = *row.widgets().temperatureSlider;
               const QRect knob = slider.cell().knobRect(true).toAlignedRect();
               const QRect whole = slider.rect();
               const QRect before(whole.left(), whole.top(), knob.left() - whole.left() - 4, whole.height());
               const QRect after(knob.right() + 4, whole.top(), whole.right() - knob.right() - 4, whole.height());
               return at(slider, window, before.width() > after.width() ? before : after);
           }}}},
    };
    for (const ThemePalette& theme : themePalettes()) {
        applyThemePalette(theme.palette);
        for (const auto& [type, lit, parts] : rows) {
            m_lights.push_back(makeLight(type));
            LightDevice& light = *m_lights.back();
            giveAccessoryInfo(light, QStringLiteral("ROW-%1").arg(m_lights.size()), 200);
            giveValues(light, type == DeviceType::Code53, 50, 153);
            workingValues(light).setLightIsOn(lit);
            light.setWifiInfo(wifiRecord(Json{{"rssi", -30}}), wholeRecordKey());
            QWidget window;
            window.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&window);
            auto* list = new QWidget;
            auto* listLayout = new QVBoxLayout(list);
            std::unique_ptr<VantorTableCellView> made = makeRow();
            VantorTableCellView* row = made.release();
            row->setObjectValue(&light);
            listLayout->addWidget(row);
            layout->addWidget(list);
            window.resize(360, window.sizeHint().height());
            ASSERT_TRUE(WidgetInput::showActive(window));
            const QImage enabled = window.grab().toImage();
            list->setEnabled(false);
            const QImage disabled = window.grab().toImage();
            for (const Part& part : parts) {
                SCOPED_TRACE(theme.name.toStdString() + ", " + part.name.toStdString());
                const QRect area = part.area(*row, window);
                ASSERT_FALSE(area.isEmpty());
                const double before = markDistance(enabled, area);
                const double after = markDistance(disabled, area);
                // Faded: a good part of its distance from the background gone (Qt's own greying of a light image on
                // a dark window keeps nine tenths of it).
                EXPECT_LT(after, before * 0.75) << "from " << before << " to " << after;
            }
        }
    }
}

// A disabled slider's knob fades as its track does, by half its distance from the window's colour, on both themes: it
// kept its full colour over the faded track while light control was off.
TEST_F(ThemeContrastTest, ADisabledSlidersKnobFades)
{
    for (const ThemePalette& theme : themePalettes()) {
        applyThemePalette(theme.palette);
        SCOPED_TRACE(theme.name.toStdString());
        ColorTemperatureSlider slider;
        slider.setAutoFillBackground(true);
        slider.resize(200, slider.sizeHint().height());
        slider.setDoubleValue(slider.minValue());
        const QPoint centre = slider.cell().knobRect(true).center().toPoint();
        const QColor window = slider.palette().color(QPalette::Window);
        const auto distance = [&window](const QColor& pixel) {
            return std::hypot(pixel.red() - window.red(), pixel.green() - window.green(), pixel.blue() - window.blue());
        };
        const double enabled = distance(slider.grab().toImage().pixelColor(centre));
        slider.setEnabled(false);
        const double disabled = distance(slider.grab().toImage().pixelColor(centre));
        ASSERT_GT(enabled, 20.0);
        EXPECT_LT(disabled, enabled * 0.6) << "from " << enabled << " to " << disabled;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
