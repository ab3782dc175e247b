/*
 * Builds the widgets of one light row, colours the row as a card, links its keyboard focus and
 * names its controls for screen readers. build() makes the title line, then the controls and
 * favourites below it, and gathers the pointers in a DeviceRowWidgets that the later steps read.
 * The white temperature line and the colour line are both made for each row, and neither is hidden
 * here. Focus order and names follow the struct's pointers without null checks, so they need it
 * filled by build() first. Lines have fixed heights so that the sum reckoned below holds.
 */
#include "ui/devicerow/DeviceRowLayout.h"

#include "ui/colorpicker/ColorPickerButton.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/colorpicker/LumidockColorWell.h"
#include "ui/devicerow/ActionImageView.h"
#include "ui/devicerow/DeviceRowFavorites.h"
#include "ui/devicerow/RowNameEditor.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/MenuButton.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/ColorTemperatureSlider.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A strip with scenes stacks, from top to bottom, the margin, the title, its gap, the picker, the brightness and the
// favourites, with a line's spacing before each of the last two, and the margin again: 6 + 20 + 18 + 76 + 6 + 22 +
// 6 + 24 + 6 = 184 points of its 185. The margins give up what the favourite buttons need to be drawn whole.
constexpr int horizontalMargin = 12;
constexpr int verticalMargin = 6;
constexpr int titleHeight = 20;
// The gap under the title line.
constexpr int titleSpacing = 18;
constexpr int lineSpacing = 6;
constexpr int iconSide = 16;
constexpr int stepButtonSide = 22;
constexpr int powerButtonSide = 36;
// The picker's well and two mode buttons, one above the other.
constexpr int pickerHeight = 76;
constexpr int favoritesHeight = DeviceRowFavorites::favoriteButtonSide;
// The hue and saturation captions beside the picker.
constexpr double captionScale = 0.8;
// Beside the 76-point picker, two rows of 22-point buttons take 44 and the three gaps between four
// rows take 6, which leaves 26 for the two captions.
constexpr int captionSpacing = 2;

// A status icon of the row, hidden until the light has something to show in it; an ActionImageView for the ones
// that open the settings when clicked.
template <typename View> View* statusIcon(QWidget* parent)
{
    auto* view = new View(parent);
    view->setFixedSize(iconSide, iconSide);
    // An explicit hide outlasts the showing of the parent, so the icon does not come up with the
    // row. While hidden it takes no room in the title line.
    view->hide();
    return view;
}

// The caption over a pair of step buttons: small, so that two captions and two pairs fit beside the picker.
QLabel* stepsCaption(const QString& text, QWidget* parent)
{
    auto* caption = new QLabel(text, parent);
    QFont small = caption->font();
    // A font of 10 points becomes one of 8.
    small.setPointSizeF(small.pointSizeF() * captionScale);
    caption->setFont(small);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    return caption;
}

// The text is a bare sign that does not say which value it steps; nameControls() supplies that as
// accessible name and tool tip.
QToolButton* stepButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setFixedSize(stepButtonSide, stepButtonSide);
    button->setAutoRaise(true);
    // A tool button takes focus by Tab alone by default; this lets a click give it focus too.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// A slider between its decrease and increase buttons.
template <typename Slider>
QWidget* sliderLine(QWidget* parent, QToolButton*& decrease, Slider*& slider, QToolButton*& increase)
{
    // The line is returned and its three parts go out through the reference parameters, so a
    // caller can pass fields of DeviceRowWidgets directly.
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // U+2212 is the true minus sign, drawn to match the plus; a hyphen would be shorter.
    decrease = stepButton(QStringLiteral("\u2212"), line);
    slider = new Slider(line);
    slider->setFocusPolicy(Qt::StrongFocus);
    increase = stepButton(QStringLiteral("+"), line);
    layout->addWidget(decrease);
    layout->addWidget(slider, 1);
    layout->addWidget(increase);
    // Fixed to the buttons' height, so a slider with a taller size hint cannot upset the row's sum
    // of heights.
    line->setFixedHeight(stepButtonSide);
    return line;
}

// The strip starts empty. orderFocus() finds the favourites by walking this layout, so a button
// has to be in it to get its place in the tab order.
QWidget* favoritesStack(QWidget* parent)
{
    auto* stack = new QWidget(parent);
    auto* layout = new QHBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return stack;
}

void buildTitle(DeviceRowWidgets& w)
{
    QWidget* parent = w.content;
    // Made without a parent: build() sets it on the title widget, which then becomes the parent of
    // the widgets added here.
    w.titleStackView = new QHBoxLayout();
    w.titleStackView->setSpacing(4);
    // A long name gives way to the icons and buttons after it: it is cut short with "…", whole in its tool tip.
    w.nameLabel = new ElidedLabel(parent);
    QFont bold = w.nameLabel->font();
    bold.setBold(true);
    w.nameLabel->setFont(bold);
    w.nameEditor = new RowNameEditor(parent);
    // These functions have no tr() of their own, so the context is spelled out. It is part of the
    // key a translation is found by, and has to stay the same as in nameControls().
    w.changeNotTakenLabel =
        new QLabel(QCoreApplication::translate("DeviceRowLayout", "Change not taken",
                                               "beside a light's name while the light takes no connection"),
                   parent);
    w.changeNotTakenLabel->setToolTip(QCoreApplication::translate(
        "DeviceRowLayout",
        "The light took no connection, so it did not take the last change. It shows what the light last reported "
        "until it answers again."));
    // A tool tip needs a pointer over the label; the description gives a screen reader the same
    // explanation. It copies the tool tip, so it has to come after it is set.
    w.changeNotTakenLabel->setAccessibleDescription(w.changeNotTakenLabel->toolTip());
    w.changeNotTakenLabel->hide();
    w.wifiSignalStrengthImageView = statusIcon<QLabel>(parent);
    w.connectedRemoteControlImageView = statusIcon<ActionImageView>(parent);
    w.batteryImageView = statusIcon<QLabel>(parent);
    w.usbConnectionImageView = statusIcon<QLabel>(parent);
    w.powerModeImageView = statusIcon<ActionImageView>(parent);
    w.menuButton = new MenuButton(parent);
    w.menuButton->setText(QStringLiteral("\u2026"));
    w.menuButton->setAutoRaise(true);
    w.menuButton->setFocusPolicy(Qt::StrongFocus);
    w.deviceSettingsButton = new QToolButton(parent);
    w.deviceSettingsButton->setAutoRaise(true);
    w.deviceSettingsButton->setIconSize({iconSide, iconSide});
    w.deviceSettingsButton->setFocusPolicy(Qt::StrongFocus);

    w.titleStackView->addWidget(w.nameLabel);
    // While visible, the editor shares the spare width with the stretch after the icons. While
    // hidden it takes no part, and what follows moves up to the name.
    w.titleStackView->addWidget(w.nameEditor, 1);
    w.titleStackView->addWidget(w.changeNotTakenLabel);
    // The casts give the braced list one element type, without which the loop would not compile.
    for (QWidget* icon :
         {static_cast<QWidget*>(w.wifiSignalStrengthImageView),
          static_cast<QWidget*>(w.connectedRemoteControlImageView), static_cast<QWidget*>(w.batteryImageView),
          static_cast<QWidget*>(w.usbConnectionImageView), static_cast<QWidget*>(w.powerModeImageView)}) {
        w.titleStackView->addWidget(icon);
    }
    // Spare width gathers here, which keeps the menu and settings buttons at the right edge.
    w.titleStackView->addStretch(1);
    w.titleStackView->addWidget(w.menuButton);
    w.titleStackView->addWidget(w.deviceSettingsButton);
}

QWidget* buildColorLine(DeviceRowWidgets& w, UserDefaults& defaults)
{
    auto* line = new QWidget(w.content);
    w.colorPicker = new LumidockColorPicker(defaults, line);
    w.colorPicker->setFocusPolicy(Qt::StrongFocus);
    w.decreaseHueButton = stepButton(QStringLiteral("\u2212"), line);
    w.increaseHueButton = stepButton(QStringLiteral("+"), line);
    w.decreaseSaturationButton = stepButton(QStringLiteral("\u2212"), line);
    w.increaseSaturationButton = stepButton(QStringLiteral("+"), line);
    // Each pair under its caption, named as the settings window names them.
    w.hueCaption = stepsCaption(QCoreApplication::translate("DeviceRowLayout", "Hue"), line);
    w.saturationCaption = stepsCaption(QCoreApplication::translate("DeviceRowLayout", "Saturation"), line);
    // Two columns of buttons with a caption across both: hue in rows 0 and 1, saturation in rows 2
    // and 3.
    auto* steps = new QGridLayout();
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(captionSpacing);
    steps->addWidget(w.hueCaption, 0, 0, 1, 2);
    steps->addWidget(w.decreaseHueButton, 1, 0);
    steps->addWidget(w.increaseHueButton, 1, 1);
    steps->addWidget(w.saturationCaption, 2, 0, 1, 2);
    steps->addWidget(w.decreaseSaturationButton, 3, 0);
    steps->addWidget(w.increaseSaturationButton, 3, 1);
    // Row 4 holds nothing. Its stretch takes any height left over, so the captions stay close to
    // their buttons instead of drifting apart.
    steps->setRowStretch(4, 1);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(w.colorPicker, 1);
    layout->addLayout(steps);
    line->setFixedHeight(pickerHeight);
    return line;
}

// Needs w.content and w.mainStackView, and appends to the latter, so it has to run after the title
// and its gap are added for the lines to come out below them.
void buildControls(DeviceRowWidgets& w, UserDefaults& defaults)
{
    w.powerButton = new QToolButton(w.content);
    w.powerButton->setFixedSize(powerButtonSide, powerButtonSide);
    // An icon of 28 points leaves 4 on each side of the 36-point button.
    w.powerButton->setIconSize({powerButtonSide - 8, powerButtonSide - 8});
    w.powerButton->setAutoRaise(true);
    // The button carries the on or off state itself, and a click flips it at once, before any
    // light has answered.
    w.powerButton->setCheckable(true);
    w.powerButton->setFocusPolicy(Qt::StrongFocus);

    w.temperatureLine =
        sliderLine(w.content, w.decreaseTemperatureButton, w.temperatureSlider, w.increaseTemperatureButton);
    w.colorLine = buildColorLine(w, defaults);
    // Kept local, as this line serves white lights and strips alike and DeviceRowWidgets has no
    // field for it.
    QWidget* brightnessLine =
        sliderLine(w.content, w.decreaseBrightnessButton, w.brightnessSlider, w.increaseBrightnessButton);

    auto* values = new QVBoxLayout();
    // A hidden line gives up its spacing as well: with the temperature line alone above the
    // brightness the column is 22 + 6 + 22 = 50 high, with the colour line alone 76 + 6 + 22 =
    // 104.
    values->setSpacing(lineSpacing);
    values->addWidget(w.temperatureLine);
    values->addWidget(w.colorLine);
    values->addWidget(brightnessLine);

    auto* controls = new QHBoxLayout();
    controls->setSpacing(8);
    // Aligned to the top, the button stays beside the first line. Centred, it would start 7 points
    // down in a column of 50 but 34 down in one of 104.
    controls->addWidget(w.powerButton, 0, Qt::AlignTop);
    controls->addLayout(values, 1);
    w.mainStackView->addLayout(controls);

    // Under the power button as well: the row's whole width holds six favourite colours and six scenes.
    w.favoritesLine = new QWidget(w.content);
    auto* favorites = new QHBoxLayout(w.favoritesLine);
    favorites->setContentsMargins(0, 0, 0, 0);
    w.favoriteColorsStackView = favoritesStack(w.favoritesLine);
    w.favoriteScenesStackView = favoritesStack(w.favoritesLine);
    favorites->addWidget(w.favoriteColorsStackView);
    // Parts the two strips: colours to the left edge, scenes to the right.
    favorites->addStretch(1);
    favorites->addWidget(w.favoriteScenesStackView);
    // Fixed, so the line keeps its height even while both strips are empty.
    w.favoritesLine->setFixedHeight(favoritesHeight);
    // The main stack has no spacing of its own, so the gap is an item by itself. It stays when the
    // favourites line is hidden.
    w.mainStackView->addSpacing(lineSpacing);
    w.mainStackView->addWidget(w.favoritesLine);
}

} // namespace

// The struct holds plain pointers; the widgets belong to the row through Qt's parent chain and go
// with it. The row must not have a layout yet, since Qt refuses a second one, so this is called
// once per row.
DeviceRowWidgets DeviceRowLayout::build(QWidget& row, UserDefaults& defaults)
{
    colourRow(row);
    // A plain child widget paints no background by itself. This has Qt fill it with the Window
    // colour, which colourRow() has set.
    row.setAutoFillBackground(true);

    DeviceRowWidgets w;
    w.content = new QWidget(&row);
    auto* rowLayout = new QVBoxLayout(&row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(w.content);

    w.mainStackView = new QVBoxLayout(w.content);
    w.mainStackView->setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, verticalMargin);
    // No automatic spacing: each gap is added by hand, so the heights add up the same under any
    // style.
    w.mainStackView->setSpacing(0);
    buildTitle(w);
    // A layout cannot be given a fixed height, so a widget carries the title line. Setting the
    // layout moves the title's widgets from w.content to this one.
    auto* title = new QWidget(w.content);
    title->setFixedHeight(titleHeight);
    title->setLayout(w.titleStackView);
    // A layout set on a widget takes its margins from the style unless told otherwise, and 20
    // points leave no room for them.
    w.titleStackView->setContentsMargins(0, 0, 0, 0);
    w.mainStackView->addWidget(title);
    w.mainStackView->addSpacing(titleSpacing);
    buildControls(w, defaults);
    // Takes the height left over, 1 point of a strip's 185, so the lines keep to the top at their
    // own sizes.
    w.mainStackView->addStretch(1);
    // Comes last because it follows the picker's pointer to its buttons and links controls from
    // both parts. The favourite strips are still empty at this point.
    orderFocus(w);
    return w;
}

void DeviceRowLayout::colourRow(QWidget& row)
{
    // Only the two colours the row changes are its own; every other role goes on following the palette around it: its
    // window's, or the application's for a row on its own.
    const QWidget* parent = row.isWindow() ? nullptr : row.parentWidget();
    // Read from around the row and not from the row itself, whose palette holds the result of an
    // earlier call: mixing that again would shift the card's colour each time.
    const QPalette inherited = parent != nullptr ? parent->palette() : QApplication::palette(&row);
    const QColor window = inherited.color(QPalette::Active, QPalette::Window);
    const QColor base = inherited.color(QPalette::Active, QPalette::Base);
    // The mean of each channel: a window at 0.2 and a base at 0.1 give 0.15. The active colours
    // serve for all three groups, so the card keeps its shade when the window loses focus or the
    // row is disabled.
    const QColor background = QColor::fromRgbF((window.redF() + base.redF()) / 2, (window.greenF() + base.greenF()) / 2,
                                               (window.blueF() + base.blueF()) / 2);
    // A new palette has no role set, and setPalette() lets roles that are not set go on being
    // inherited. Starting from a copy of the inherited palette could pin them all.
    QPalette own;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        own.setColor(group, QPalette::Window, background);
        // Taken group by group, unlike the background, so disabled fields get the disabled button
        // colour.
        own.setColor(group, QPalette::Base, inherited.color(group, QPalette::Button));
    }
    // This sends the row a palette change event when the palette differs. With the surroundings
    // unchanged, a repeated call works out the same colours again.
    row.setPalette(own);
}

void DeviceRowLayout::orderFocus(const DeviceRowWidgets& w)
{
    // Controls of a hidden line are linked too. Qt passes over hidden widgets when Tab is pressed,
    // so one order serves white lights and strips.
    QList<QWidget*> order = {w.powerButton,
                             w.decreaseTemperatureButton,
                             w.temperatureSlider,
                             w.increaseTemperatureButton,
                             w.colorPicker,
                             w.colorPicker->rgbButton(),
                             w.colorPicker->temperatureButton(),
                             w.decreaseHueButton,
                             w.increaseHueButton,
                             w.decreaseSaturationButton,
                             w.increaseSaturationButton,
                             w.decreaseBrightnessButton,
                             w.brightnessSlider,
                             w.increaseBrightnessButton};
    for (const QWidget* strip : {w.favoriteColorsStackView, w.favoriteScenesStackView}) {
        for (int i = 0; strip->layout() != nullptr && i < strip->layout()->count(); ++i) {
            // An item that is a spacer or a nested layout has no widget and is passed over.
            if (QWidget* favorite = strip->layout()->itemAt(i)->widget()) {
                order.append(favorite);
            }
        }
    }
    order += {w.connectedRemoteControlImageView, w.powerModeImageView, w.menuButton, w.deviceSettingsButton};
    // Qt leaves a widget that takes no focus where it is in the chain, so only the others are linked.
    QWidget* previous = nullptr;
    // setTabOrder() places its second widget right after its first, so the links are made from
    // front to back, each starting from a control already in place.
    for (QWidget* control : order) {
        if (control->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, control);
        }
        // Moves on only past controls that take focus. If neither status icon does, the last
        // favourite, or the control before it, is linked straight to the menu button.
        previous = control;
    }
}

// The light's name is written into the texts on each call, so a renamed light needs another call.
void DeviceRowLayout::nameControls(const DeviceRowWidgets& w, const QString& name)
{
    // Marked for the translators here, translated below.
    const QList<std::pair<QWidget*, const char*>> names = {
        {w.powerButton, QT_TRANSLATE_NOOP("DeviceRowLayout", "Power of %1")},
        // Fewer mired at the slider's cool end, more at its warm end.
        {w.decreaseTemperatureButton, QT_TRANSLATE_NOOP("DeviceRowLayout", "Cooler white of %1")},
        {w.temperatureSlider, QT_TRANSLATE_NOOP("DeviceRowLayout", "White temperature of %1")},
        {w.increaseTemperatureButton, QT_TRANSLATE_NOOP("DeviceRowLayout", "Warmer white of %1")},
        {w.colorPicker, QT_TRANSLATE_NOOP("DeviceRowLayout", "Colour of %1")},
        {w.colorPicker->rgbButton(), QT_TRANSLATE_NOOP("DeviceRowLayout", "Colour mode of %1")},
        {w.colorPicker->temperatureButton(), QT_TRANSLATE_NOOP("DeviceRowLayout", "White mode of %1")},
        {w.colorPicker->colorWell(), QT_TRANSLATE_NOOP("DeviceRowLayout", "Current colour of %1")},
        {w.hueCaption, QT_TRANSLATE_NOOP("DeviceRowLayout", "Hue of %1")},
        {w.saturationCaption, QT_TRANSLATE_NOOP("DeviceRowLayout", "Saturation of %1")},
        {w.decreaseHueButton, QT_TRANSLATE_NOOP("DeviceRowLayout", "Lower hue of %1")},
        {w.increaseHueButton, QT_TRANSLATE_NOOP("DeviceRowLayout", "Higher hue of %1")},
        {w.decreaseSaturationButton, QT_TRANSLATE_NOOP("DeviceRowLayout", "Less saturation of %1")},
        {w.increaseSaturationButton, QT_TRANSLATE_NOOP("DeviceRowLayout", "More saturation of %1")},
        {w.decreaseBrightnessButton, QT_TRANSLATE_NOOP("DeviceRowLayout", "Dimmer %1")},
        {w.brightnessSlider, QT_TRANSLATE_NOOP("DeviceRowLayout", "Brightness of %1")},
        {w.increaseBrightnessButton, QT_TRANSLATE_NOOP("DeviceRowLayout", "Brighter %1")},
        {w.favoriteColorsStackView, QT_TRANSLATE_NOOP("DeviceRowLayout", "Favourite colours of %1")},
        {w.favoriteScenesStackView, QT_TRANSLATE_NOOP("DeviceRowLayout", "Favourite scenes of %1")},
        {w.wifiSignalStrengthImageView, QT_TRANSLATE_NOOP("DeviceRowLayout", "Wi-Fi signal of %1")},
        {w.connectedRemoteControlImageView, QT_TRANSLATE_NOOP("DeviceRowLayout", "Remote control of %1")},
        {w.batteryImageView, QT_TRANSLATE_NOOP("DeviceRowLayout", "Battery of %1")},
        {w.usbConnectionImageView, QT_TRANSLATE_NOOP("DeviceRowLayout", "USB connection of %1")},
        {w.powerModeImageView, QT_TRANSLATE_NOOP("DeviceRowLayout", "Power supply of %1")},
        {w.menuButton, QT_TRANSLATE_NOOP("DeviceRowLayout", "More actions for %1")},
        {w.deviceSettingsButton, QT_TRANSLATE_NOOP("DeviceRowLayout", "Settings of %1")},
        {w.nameEditor, QT_TRANSLATE_NOOP("DeviceRowLayout", "Name of %1")},
        {w.changeNotTakenLabel, QT_TRANSLATE_NOOP("DeviceRowLayout", "%1 did not take the change")},
    };
    for (const auto& [widget, format] : names) {
        // The marked text is looked up first and the name put in afterwards, so a translation may
        // place %1 where its grammar wants it: "Brightness of %1" with "Desk" reads "Brightness of
        // Desk".
        widget->setAccessibleName(QCoreApplication::translate("DeviceRowLayout", format).arg(name));
    }
    // After the loop above, since the tool tips copy the accessible names it sets.
    for (QToolButton* step :
         {w.decreaseTemperatureButton, w.increaseTemperatureButton, w.decreaseHueButton, w.increaseHueButton,
          w.decreaseSaturationButton, w.increaseSaturationButton, w.decreaseBrightnessButton,
          w.increaseBrightnessButton, static_cast<QToolButton*>(w.menuButton)}) {
        step->setToolTip(step->accessibleName());
    }
}
