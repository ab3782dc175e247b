/*
 * Builds the pane's controls once and ties each check box to its setting in both directions: a
 * stored value is shown with the box's signals blocked, while a toggled signal writes back, so
 * showing a value starts no loop. The constructor creates the controls, lays them out, binds them
 * and last decides whether the help button shows. Launch at login and updates are bound only where
 * their service exists, and buildLayout hides their rows under the same condition. Showing and
 * hiding the pane starts and ends the observer behind the two linking descriptions.
 */
#include "ui/preferences/PreferencesViewController.h"

#include "desktop/LaunchAtLogin.h"
#include "devices/manager/DeviceManager.h"
#include "ui/kit/OptionModifier.h"
#include "ui/kit/SelectableText.h"
#include "ui/kit/ViewHelpers.h"
#include "ui/presentation/VelbrinLinkHelper.h"
#include "updates/SoftwareUpdater.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Smaller and dimmer than the controls around it.
QLabel* noteLabel(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    // Relative to the label's own font, so a 10-point font gives a 9-point note.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    // A palette role instead of a fixed colour lets the note follow a change of palette.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* descriptionLabel(const QString& text)
{
    QLabel* label = noteLabel(text);
    label->setWordWrap(true);
    return label;
}

// Shows a state without taking it for the user's change.
void setCheckedSilently(QCheckBox* box, bool checked)
{
    // Signals stay blocked until the function returns, so toggled is not emitted and the handlers
    // that write the setting do not run.
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

// Shows the source's switch in the box and follows its changes for as long as both exist.
template <typename Source>
void showSwitch(QCheckBox* box, Source* source, bool (Source::*value)() const, void (Source::*changed)(bool))
{
    // The value is read once here because the signal reports later changes only. With the box as
    // the connection's context, the lambda cannot run on a deleted box.
    setCheckedSilently(box, (source->*value)());
    QObject::connect(source, changed, box, [box](bool on) { setCheckedSilently(box, on); });
}

// A control that takes the width of its line, with a button at the end.
QWidget* lineWithButton(QWidget* control, QWidget* button)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    // Without margins the control starts at the same left edge as those placed directly in the
    // grid.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control, 1);
    layout->addWidget(button);
    return line;
}

QLabel* sectionLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// The controls are created without a parent and get one in buildLayout, so that call comes before
// anything that shows or hides them. The bindings fill the boxes with the current settings.
PreferencesViewController::PreferencesViewController(PreferencesServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)),
      m_launchAtLogin(new QCheckBox(tr("Open Lumidock at login", "preferences check box"))),
      m_linkAccessoryControls(new QCheckBox(tr("Link the controls of all lights", "preferences check box"))),
      m_linkAccessoryDescriptionRow1(descriptionLabel(
          tr("A change to one light applies to every light of its kind. Hold %1 while changing a light to change "
             "it alone.",
             "preferences: description of linked controls (the key to hold)")
              .arg(OptionModifier::keyName()))),
      m_linkAccessoryDescriptionRow2(descriptionLabel(
          tr("Each light changes alone. Hold %1 while changing a light to change every light of its kind.",
             "preferences: description of unlinked controls (the key to hold)")
              .arg(OptionModifier::keyName()))),
      m_turnOffOnSleep(
          new QCheckBox(tr("Switch the lights off when the computer sleeps or shuts down", "preferences check box"))),
      m_switchOffHelp(new QToolButton),
      m_resetHiddenDevices(new QPushButton(tr("Reset Hidden Lights", "preferences button"))),
      m_resetHiddenWarnings(new QPushButton(tr("Reset Hidden Warnings", "preferences button"))),
      m_automaticUpdates(new QCheckBox(tr("Check for updates automatically", "preferences check box"))),
      m_checkForUpdates(new QPushButton(tr("Check Now", "preferences button: check for updates"))),
      m_versionTextField(new SelectableText(appVersion())), m_copyrightTextField(noteLabel(QString()))
{
    setObjectName(QStringLiteral("Preferences"));
    m_switchOffHelp->setText(QStringLiteral("?"));
    // The button's face is only a question mark, so the accessible name says what it is for and
    // the tool tip repeats it.
    m_switchOffHelp->setAccessibleName(tr("Help on switching the lights off", "preferences help button"));
    m_switchOffHelp->setToolTip(m_switchOffHelp->accessibleName());
    buildLayout();

    bindCheckBox(m_linkAccessoryControls, DefaultsKey::linkAccessoryControls);
    bindCheckBox(m_turnOffOnSleep, DefaultsKey::turnAllDevicesOffOnSleepOrPowerOff);
    bindLaunchAtLogin();
    bindUpdater();
    connect(m_switchOffHelp, &QToolButton::clicked, this,
            &PreferencesViewController::showAutomaticallySwitchOffSccessoriesHelp);
    connect(m_resetHiddenDevices, &QPushButton::clicked, this, &PreferencesViewController::resetHiddenDevices);
    connect(m_resetHiddenWarnings, &QPushButton::clicked, this, &PreferencesViewController::resetHiddenWarningsAction);
    // The button has its parent by now; setVisible(true) on a widget without one would open it as
    // a window of its own. The answer is taken once, at construction.
    m_switchOffHelp->setVisible(
        m_services.interface.helpLinks.canOpen(VelbrinLinkHelper::autoSwitchOffAccessoriesHelp));
}

PreferencesViewController::~PreferencesViewController() = default;

void PreferencesViewController::buildLayout()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Adds one line and moves the row counter on. A null section leaves the first column empty, so
    // the control reads as part of the section above it.
    const auto addRow = [&](QLabel* section, QWidget* control) {
        if (section != nullptr) {
            grid->addWidget(section, row, 0);
        }
        grid->addWidget(control, row++, 1);
    };

    QLabel* startSection = sectionLabel(tr("Start:", "preferences section"));
    addRow(startSection, m_launchAtLogin);
    addRow(sectionLabel(tr("Lights:", "preferences section")), m_linkAccessoryControls);
    addRow(nullptr, m_linkAccessoryDescriptionRow1);
    addRow(nullptr, m_linkAccessoryDescriptionRow2);
    addRow(nullptr, lineWithButton(m_turnOffOnSleep, m_switchOffHelp));
    addRow(nullptr, m_resetHiddenDevices);
    addRow(sectionLabel(tr("Warnings:", "preferences section")), m_resetHiddenWarnings);
    auto* updatesSection = sectionLabel(tr("Updates:", "preferences section"));
    QWidget* updates = lineWithButton(m_automaticUpdates, m_checkForUpdates);
    addRow(updatesSection, updates);
    // Without an updater there is nothing to switch or to ask.
    updatesSection->setVisible(m_services.updater != nullptr);
    updates->setVisible(m_services.updater != nullptr);
    // Visibility is set after the rows are added, since the widgets have their parent only then.
    // The grid gives hidden widgets no space, so a missing service leaves no gap.
    startSection->setVisible(m_services.launchAtLogin != nullptr);
    m_launchAtLogin->setVisible(m_services.launchAtLogin != nullptr);

    // Without an alignment the buttons would stretch across the whole column. The grid must
    // already hold them for this to take effect.
    for (QPushButton* button : {m_resetHiddenDevices, m_resetHiddenWarnings}) {
        grid->setAlignment(button, Qt::AlignLeft);
    }
    // An empty row serves as the gap above the version. The eight lines above take rows 0 to 7, so
    // the gap is row 8, the version row 9 and the notice row 10.
    grid->setRowMinimumHeight(row++, 12);
    grid->addWidget(m_versionTextField, row++, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(m_copyrightTextField, row++, 0, 1, 2, Qt::AlignHCenter);
    // Row 11 holds nothing and takes the spare height, which keeps the lines together at the top.
    grid->setRowStretch(row, 1);
}

// Ties a box to a stored preference. The lambdas hold copies of the preferences object, as a
// reference to the local variable would dangle. When a write notifies the observer, the silent
// update emits no second toggled, so it ends there.
void PreferencesViewController::bindCheckBox(QCheckBox* box, DefaultsKey key)
{
    const Preferences preferences = m_services.interface.preferences;
    setCheckedSilently(box, preferences.boolValue(key));
    preferences.observe(key, box, [box, preferences, key] { setCheckedSilently(box, preferences.boolValue(key)); });
    // toggled, not clicked: the accessibility interface's Toggle action and the keyboard change the state too.
    connect(box, &QCheckBox::toggled, this, [preferences, key](bool checked) { preferences.setValue(key, checked); });
}

void PreferencesViewController::bindLaunchAtLogin()
{
    LaunchAtLogin* launchAtLogin = m_services.launchAtLogin;
    if (launchAtLogin == nullptr) {
        return;
    }
    QCheckBox* box = m_launchAtLogin;
    showSwitch(box, launchAtLogin, &LaunchAtLogin::shouldLaunchOnLogin, &LaunchAtLogin::shouldLaunchOnLoginChanged);
    // If the user ticks the box and the registration fails, the handler reads false back and
    // unticks the box, without toggled calling it again.
    connect(box, &QCheckBox::toggled, launchAtLogin, [box, launchAtLogin](bool checked) {
        launchAtLogin->setShouldLaunchOnLogin(checked);
        // A registration that failed leaves the setting off: the box shows what is.
        setCheckedSilently(box, launchAtLogin->shouldLaunchOnLogin());
    });
}

// Leaves the button and the box unconnected without an updater; buildLayout has hidden their row
// in that case.
void PreferencesViewController::bindUpdater()
{
    SoftwareUpdater* updater = m_services.updater;
    if (updater == nullptr) {
        return;
    }
    showSwitch(m_automaticUpdates, updater, &SoftwareUpdater::automaticallyChecksForUpdates,
               &SoftwareUpdater::automaticallyChecksForUpdatesChanged);
    connect(m_automaticUpdates, &QCheckBox::toggled, this,
            &PreferencesViewController::setAutomaticallyChecksForUpdates);
    connect(m_checkForUpdates, &QPushButton::clicked, this, &PreferencesViewController::checkForUpdates);
}

// The constructor calls this from its initialiser list, so it may read only m_services, which is
// declared first and therefore ready; the controls declared later may not be set yet.
QString PreferencesViewController::appVersion() const
{
    return QStringLiteral("Velbrin Lumidock ") +
           ViewHelpers::versionBuildString(m_services.info).value_or(QStringLiteral("1.0 (0)"));
}

// Asks the updater at each call instead of the check box, so no second copy of the setting can go
// stale.
bool PreferencesViewController::automaticallyChecksForUpdates() const
{
    return m_services.updater != nullptr && m_services.updater->automaticallyChecksForUpdates();
}

// Serves both the property and the check box. It leaves the box alone, which follows through the
// updater's change signal.
void PreferencesViewController::setAutomaticallyChecksForUpdates(bool enabled)
{
    if (m_services.updater != nullptr) {
        m_services.updater->setAutomaticallyChecksForUpdates(enabled);
    }
}

void PreferencesViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    bindLinkAccessoryDescriptions();
    updateCopyrightText();
}

void PreferencesViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The pointer is cleared as the object goes, because the next appearance deletes whatever it
    // still points to.
    delete std::exchange(m_linkAccessoryBinding, nullptr); // not a window: the bindings' context
}

void PreferencesViewController::bindLinkAccessoryDescriptions()
{
    // Deleting first means that two show events with no hide between them still leave one
    // observer; deleting null does nothing.
    delete m_linkAccessoryBinding; // not a window: the bindings' context
    // As a child of the pane it is also destroyed with it, if the pane goes while still shown.
    m_linkAccessoryBinding = new QObject(this);
    m_linkAccessoryBinding->setObjectName(QStringLiteral("linkAccessoryBinding"));
    const auto apply = [this] {
        const bool linked = m_services.interface.preferences.boolValue(DefaultsKey::linkAccessoryControls);
        // Exactly one description is left unhidden: with linking on, the first shows and the
        // second is hidden.
        m_linkAccessoryDescriptionRow1->setHidden(!linked);
        m_linkAccessoryDescriptionRow2->setHidden(linked);
    };
    // Applied once by hand, since a change made while the pane was hidden had no observer to
    // report it.
    apply();
    m_services.interface.preferences.observe(DefaultsKey::linkAccessoryControls, m_linkAccessoryBinding, apply);
}

void PreferencesViewController::updateCopyrightText()
{
    // A missing entry gives an invalid variant, which fails the type test and clears the label.
    // The test also keeps toString() from turning a number into a notice.
    const QVariant notice = m_services.info.value(QStringLiteral("NSHumanReadableCopyright"));
    m_copyrightTextField->setText(notice.typeId() == QMetaType::QString ? notice.toString() : QString());
}

void PreferencesViewController::resetHiddenDevices()
{
    m_services.interface.deviceManager.unhideAll();
}

// The program's own function wins over the updater, so one check is started, not two. With
// neither, the call does nothing.
void PreferencesViewController::checkForUpdates()
{
    if (m_services.checkForUpdates) {
        m_services.checkForUpdates();
    } else if (m_services.updater != nullptr) {
        m_services.updater->checkForUpdates();
    }
}

void PreferencesViewController::resetHiddenWarningsAction()
{
    m_services.interface.preferences.resetHiddenWarnings();
}

void PreferencesViewController::showAutomaticallySwitchOffSccessoriesHelp()
{
    // This must stay the link that the constructor tests with canOpen, or the button's visibility
    // would answer for another article.
    m_services.interface.helpLinks.openLink(VelbrinLinkHelper::autoSwitchOffAccessoriesHelp);
}
