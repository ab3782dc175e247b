#include "ui/settings/GeneralSettingsLayout.h"

#include "foundation/lightsettings/RemoteControlAutoMode.h"
#include "foundation/transformers/BrightnessValueTransformer.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/kit/FittingScrollArea.h"
#include "ui/kit/SelectableText.h"
#include "ui/kit/TextContext.h"
#include "ui/settings/SettingsNameField.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/ColorTemperatureSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Row = GeneralSettingsRow;
using Section = GeneralSettingsSection;

constexpr int titleWidth = 150;
constexpr int stepButtonSide = 22;
constexpr int rowSpacing = 6;
constexpr int statusImageSide = 16;
// The remote's brightness target: 40 to 1000 lux in steps of 20.
constexpr int luxTickMarks = (RemoteControlAutoMode::maxLuxValue - RemoteControlAutoMode::minLuxValue) /
                                 RemoteControlAutoMode::luxValueStepSize +
                             1;

constexpr TextContext tr{"GeneralSettingsLayout"};

QToolButton* stepButton(const QString& symbol, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(symbol);
    button->setFixedSize(stepButtonSide, stepButtonSide);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

QToolButton* decreaseButton(const QString& name, QWidget* parent)
{
    return stepButton(QStringLiteral("\u2212"), name, parent);
}

QToolButton* increaseButton(const QString& name, QWidget* parent)
{
    return stepButton(QStringLiteral("+"), name, parent);
}

QToolButton* helpButton(const QString& name, QWidget* parent)
{
    QToolButton* button = stepButton(QStringLiteral("?"), name, parent);
    button->setAutoRaise(false);
    return button;
}

QHBoxLayout* lineLayout(QWidget* line)
{
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return layout;
}

// A line of controls side by side, the one at `stretching` taking the room the others leave.
QWidget* lineOf(QWidget* parent, const QList<QWidget*>& controls, qsizetype stretching = 0)
{
    auto* line = new QWidget(parent);
    QHBoxLayout* layout = lineLayout(line);
    for (qsizetype index = 0; index < controls.size(); ++index) {
        layout->addWidget(controls[index], index == stretching ? 1 : 0);
    }
    return line;
}

// A text above a line of buttons at its leading edge. The text wraps in the room the row has: beside the buttons, a
// long one (a firmware offer with both versions) widened the tab past its window.
QWidget* textOverButtons(QWidget* parent, QLabel* text, const QList<QWidget*>& buttons)
{
    auto* group = new QWidget(parent);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* line = new QHBoxLayout();
    line->setSpacing(4);
    for (QWidget* button : buttons) {
        line->addWidget(button);
    }
    line->addStretch(1);
    layout->addLayout(line);
    return group;
}

// A slider between its decrease and increase buttons, the slider named for screen readers.
template <typename Slider>
QWidget* sliderLine(QWidget* parent, QToolButton*& decrease, Slider*& slider, QToolButton*& increase,
                    const QStringList& names)
{
    auto* line = new QWidget(parent);
    QHBoxLayout* layout = lineLayout(line);
    decrease = decreaseButton(names.at(0), line);
    slider = new Slider(line);
    slider->setFocusPolicy(Qt::StrongFocus);
    slider->setAccessibleName(names.at(1));
    increase = increaseButton(names.at(2), line);
    layout->addWidget(decrease);
    layout->addWidget(slider, 1);
    layout->addWidget(increase);
    return line;
}

// A caption over a decrease and an increase button.
QWidget* captionedSteps(QWidget* parent, const QString& caption, QToolButton*& decrease, QToolButton*& increase,
                        const QStringList& names)
{
    auto* group = new QWidget(parent);
    auto* layout = new QGridLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption, group);
    label->setAlignment(Qt::AlignHCenter);
    decrease = decreaseButton(names.at(0), group);
    increase = increaseButton(names.at(1), group);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(decrease, 1, 0);
    layout->addWidget(increase, 1, 1);
    return group;
}

// Lays the rows out top down, each row a title in the first column and its controls in the second.
class GridBuilder final {
public:
    GridBuilder(QWidget* content, GeneralSettingsWidgets& widgets)
        : m_content(content), m_layout(new QVBoxLayout(content)), m_widgets(widgets)
    {
        m_layout->setSpacing(rowSpacing);
    }

    QWidget* content() const { return m_content; }

    // The control (or a line of controls) under its title. The title labels `named`, the line's control that a
    // screen reader reaches it by (the control itself when it is alone): screen readers announce that control with
    // the title, and a control whose own name Qt takes from elsewhere (a pop-up's is its current item) is still found
    // by the title. A control without a name of its own takes the title as its name. A row without a title is a
    // control that names itself, such as a check box.
    void add(Row row, const QString& title, QWidget* control, QWidget* named = nullptr)
    {
        auto* rowWidget = new QWidget(m_content);
        QHBoxLayout* layout = lineLayout(rowWidget);
        layout->setSpacing(8);
        auto* titleLabel = new QLabel(title, rowWidget);
        titleLabel->setFixedWidth(titleWidth);
        titleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!title.isEmpty()) {
            QWidget* labelled = named != nullptr ? named : control;
            titleLabel->setBuddy(labelled);
            if (labelled->accessibleName().isEmpty()) {
                labelled->setAccessibleName(title);
            }
        }
        control->setParent(rowWidget);
        layout->addWidget(titleLabel);
        layout->addWidget(control, 1);
        place(row, rowWidget);
    }

    // A control that names itself and keeps its whole width (a check box, a button) under the controls' column. Its
    // indent gives way where the row is short of room (a larger font): the row never widens the tab for it.
    void addIndented(Row row, QWidget* control)
    {
        auto* rowWidget = new QWidget(m_content);
        QHBoxLayout* layout = lineLayout(rowWidget);
        layout->setSpacing(0);
        layout->addSpacerItem(new QSpacerItem(titleWidth + 8, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
        control->setParent(rowWidget);
        layout->addWidget(control, 1);
        place(row, rowWidget);
    }

    // A section row: a disclosure button with the section's title, checked while the section is expanded.
    void addSection(Section section, Row row, const QString& title)
    {
        auto* button = new QToolButton(m_content);
        button->setText(title);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setFocusPolicy(Qt::StrongFocus);
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        m_widgets.sectionButtons[static_cast<std::size_t>(section)] = button;
        place(row, button);
    }

private:
    void place(Row row, QWidget* rowWidget)
    {
        m_widgets.rows[static_cast<std::size_t>(row)] = rowWidget;
        m_layout->addWidget(rowWidget);
    }

    QWidget* m_content;
    QVBoxLayout* m_layout;
    GeneralSettingsWidgets& m_widgets;
};

void buildNameAndPowerOn(GridBuilder& grid, GeneralSettingsWidgets& w, UserDefaults& defaults)
{
    QWidget* content = grid.content();
    w.nameTextField = new SettingsNameField(content);
    w.identifyButton = new QPushButton(tr("Identify"), content);
    w.identifyButton->setToolTip(tr("Makes the light blink, so you can tell which one it is"));
    grid.add(Row::name, tr("Name"), lineOf(content, {w.nameTextField, w.identifyButton}), w.nameTextField);

    w.powerOnBehaviorPopUp = new QComboBox(content);
    // In the order of the power-on behaviour transformer's states: off (the last state), on (the defaults).
    w.powerOnBehaviorPopUp->addItems({tr("Last State"), tr("Defaults Below")});
    grid.add(Row::powerOnBehavior, tr("At Power On"), w.powerOnBehaviorPopUp);

    QWidget* temperatureLine =
        sliderLine(content, w.decreaseTemperatureButton, w.temperatureSlider, w.increaseTemperatureButton,
                   {tr("Cooler default white"), tr("Default white temperature"), tr("Warmer default white")});
    grid.add(Row::defaultsTemperature, tr("Default Temperature"), temperatureLine, w.temperatureSlider);

    auto* colourLine = new QWidget(content);
    w.colorPicker = new LumidockColorPicker(defaults, colourLine);
    w.colorPicker->setFocusPolicy(Qt::StrongFocus);
    w.colorPicker->setAccessibleName(tr("Default colour"));
    // Hue and saturation step apart, each under its own caption.
    auto* steps = new QVBoxLayout();
    steps->addWidget(captionedSteps(colourLine, tr("Hue"), w.decreaseHueButton, w.increaseHueButton,
                                    {tr("Lower default hue"), tr("Higher default hue")}));
    steps->addWidget(captionedSteps(colourLine, tr("Saturation"), w.decreaseSaturationButton,
                                    w.increaseSaturationButton,
                                    {tr("Less default saturation"), tr("More default saturation")}));
    steps->addStretch(1);
    QHBoxLayout* colourLayout = lineLayout(colourLine);
    colourLayout->addWidget(w.colorPicker, 1);
    colourLayout->addLayout(steps);
    grid.add(Row::defaultsColorPicker, tr("Default Color"), colourLine, w.colorPicker);

    QWidget* brightnessLine =
        sliderLine(content, w.decreaseBrightnessButton, w.brightnessSlider, w.increaseBrightnessButton,
                   {tr("Dimmer default"), tr("Default brightness"), tr("Brighter default")});
    grid.add(Row::defaultsBrightness, tr("Default Brightness"), brightnessLine, w.brightnessSlider);
}

void buildPowerSupplyAndFirmware(GridBuilder& grid, GeneralSettingsWidgets& w)
{
    QWidget* content = grid.content();
    w.maximumBrightnessLabel = new SelectableText(QString(), content);
    // Texts beside a button wrap rather than widen the tab.
    w.maximumBrightnessLabel->setWordWrap(true);
    w.maxBrightnessHelpButton = helpButton(tr("About the power supply's limit"), content);
    grid.add(Row::maximumBrightness, tr("Maximum Brightness"),
             lineOf(content, {w.maximumBrightnessLabel, w.maxBrightnessHelpButton}), w.maximumBrightnessLabel);

    w.availableFirmwareLabel = new SelectableText(QString(), content);
    w.updateFirmwareButton = new QPushButton(tr("Update\u2026"), content);
    w.updateFirmwareButton->setAccessibleName(tr("Update firmware"));
    w.forceFirmwareUpdateButton = new QPushButton(tr("Force\u2026"), content);
    w.forceFirmwareUpdateButton->setAccessibleName(tr("Update firmware from a file"));
    w.forceFirmwareUpdateButton->setToolTip(tr("Choose a firmware image file to install on this light"));
    grid.add(Row::availableFirmware, tr("Firmware"),
             textOverButtons(content, w.availableFirmwareLabel, {w.updateFirmwareButton, w.forceFirmwareUpdateButton}),
             w.availableFirmwareLabel);
}

void buildBattery(GridBuilder& grid, GeneralSettingsWidgets& w)
{
    QWidget* content = grid.content();
    grid.addSection(Section::battery, Row::batterySection, tr("Battery"));
    w.studioModeCheckBox = new QCheckBox(tr("Studio Mode (run from the power adapter only)"), content);
    grid.addIndented(Row::studioMode, w.studioModeCheckBox);
    w.energySavingCheckBox = new QCheckBox(tr("Save energy when the battery runs low"), content);
    grid.addIndented(Row::energySaving, w.energySavingCheckBox);
    w.enerySavingMinimumLevelPopover = new QComboBox(content);
    grid.add(Row::energySavingLevel, tr("Start Saving At"), w.enerySavingMinimumLevelPopover);

    w.energySavingBrightnessCheckBox = new QCheckBox(content);
    w.energySavingBrightnessCheckBox->setAccessibleName(tr("Dim while saving energy"));
    QWidget* slider = sliderLine(
        content, w.decreaseEnergySavingBrightnessButton, w.energySavingBrightnessSlider,
        w.increaseEnergySavingBrightnessButton,
        {tr("Dimmer while saving energy"), tr("Brightness while saving energy"), tr("Brighter while saving energy")});
    QWidget* dimLine = lineOf(content, {w.energySavingBrightnessCheckBox, slider}, 1);
    grid.add(Row::energySavingBrightness, tr("Dim To"), dimLine, w.energySavingBrightnessSlider);
}

void buildRemote(GridBuilder& grid, GeneralSettingsWidgets& w)
{
    QWidget* content = grid.content();
    grid.addSection(Section::remote, Row::remoteSection, tr("Remote Control"));

    w.remoteStatusImageView = new QLabel(content);
    w.remoteStatusImageView->setFixedSize(statusImageSide, statusImageSide);
    w.remoteStatusLabel = new SelectableText(QString(), content);
    w.remoteStatusLabel->setWordWrap(true);
    w.pairRemoteButton = new QPushButton(content);
    grid.add(Row::remoteStatus, tr("Remote"),
             lineOf(content, {w.remoteStatusImageView, w.remoteStatusLabel, w.pairRemoteButton}, 1),
             w.remoteStatusLabel);

    w.remotePairingExplanationLabel = new QLabel(content);
    w.remotePairingExplanationLabel->setWordWrap(true);
    grid.add(Row::remotePairingExplanation, QString(), w.remotePairingExplanationLabel);

    w.autoBrightnessHelpButton = new QPushButton(tr("How Auto Mode Works\u2026"), content);
    grid.addIndented(Row::remotePairedButton, w.autoBrightnessHelpButton);

    w.targetLuxValueSlider = new BrightnessSlider(content);
    w.targetLuxValueSlider->setFocusPolicy(Qt::StrongFocus);
    w.targetLuxValueSlider->setLuxMode(true);
    w.targetLuxValueSlider->setRange(RemoteControlAutoMode::minLuxValue, RemoteControlAutoMode::maxLuxValue);
    w.targetLuxValueSlider->setNumberOfTickMarks(luxTickMarks);
    w.targetLuxValueSlider->setAllowsTickMarkValuesOnly(true);
    w.luxValueLabel = new QLabel(content);
    // As wide as the widest name of a level, so that the slider does not move while the name changes.
    w.luxValueLabel->setFixedWidth(
        static_cast<int>(std::ceil(RemoteControlAutoMode::longestLuxValueLocalizedString())));
    grid.add(Row::remoteBrightness, tr("Auto Mode Brightness"),
             lineOf(content, {w.targetLuxValueSlider, w.luxValueLabel}), w.targetLuxValueSlider);

    w.remoteFirmwareLabel = new SelectableText(QString(), content);
    grid.add(Row::remoteFirmware, tr("Remote Firmware"), w.remoteFirmwareLabel);
}

void buildIndicatorLEDs(GridBuilder& grid, GeneralSettingsWidgets& w)
{
    QWidget* content = grid.content();
    grid.addSection(Section::ledSettings, Row::ledSettingsSection, tr("Status LEDs"));
    QWidget* wifiLine = sliderLine(content, w.decreaseWiFiLEDBrightnessButton, w.wifiLEDBrightnessSlider,
                                   w.increaseWiFiLEDBrightnessButton,
                                   {tr("Dimmer Wi-Fi LED"), tr("Wi-Fi LED brightness"), tr("Brighter Wi-Fi LED")});
    grid.add(Row::wifiLEDBrightness, tr("Wi-Fi LED"), wifiLine, w.wifiLEDBrightnessSlider);
    QWidget* favouriteLine =
        sliderLine(content, w.decreaseFavouriteLEDBrightnessButton, w.favLEDBrightnessSlider,
                   w.increaseFavouriteLEDBrightnessButton,
                   {tr("Dimmer favourite LEDs"), tr("Favourite LED brightness"), tr("Brighter favourite LEDs")});
    grid.add(Row::favLEDBrightness, tr("Favourite LEDs"), favouriteLine, w.favLEDBrightnessSlider);
    // The LEDs never go fully dark.
    const double lowest = BrightnessValueTransformer::minimumLEDBrightnessValue / 100.0;
    for (BrightnessSlider* slider : {w.wifiLEDBrightnessSlider, w.favLEDBrightnessSlider}) {
        slider->setRange(lowest, 1.0);
    }
}

void buildAdvanced(GridBuilder& grid, GeneralSettingsWidgets& w)
{
    QWidget* content = grid.content();
    grid.addSection(Section::advanced, Row::advancedSection, tr("Advanced"));
    w.ipAddressLabel = new SelectableText(QString(), content);
    grid.add(Row::ipAddress, tr("IP Address"), w.ipAddressLabel);
    w.hideCheckBox = new QCheckBox(tr("Hide this light"), content);
    grid.addIndented(Row::hideDevice, w.hideCheckBox);
}

} // namespace

GeneralSettingsWidgets GeneralSettingsLayout::build(QWidget& tab, UserDefaults& defaults)
{
    GeneralSettingsWidgets w;
    // Taller than the window with every section open (a ring light with a battery and its power-on defaults): the
    // rows scroll at their full height.
    auto* scrollArea = new FittingScrollArea(&tab);
    w.scrollArea = scrollArea;
    scrollArea->setFrameShape(QFrame::NoFrame);
    // Tab scrolls it to each control in turn; a stop of its own would show no mark and say nothing a person needs.
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setAccessibleName(tr("General Settings"));
    auto* content = new QWidget(scrollArea);
    GridBuilder grid(content, w);
    buildNameAndPowerOn(grid, w, defaults);
    buildPowerSupplyAndFirmware(grid, w);
    buildBattery(grid, w);
    buildRemote(grid, w);
    buildIndicatorLEDs(grid, w);
    buildAdvanced(grid, w);
    static_cast<QVBoxLayout*>(content->layout())->addStretch(1);
    scrollArea->setContent(content);

    auto* layout = new QVBoxLayout(&tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(w.scrollArea);
    return w;
}
