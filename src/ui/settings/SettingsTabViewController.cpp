/*
 * Holds the three settings tabs and points their controllers at one light. configure gives the
 * light to the general tab at once, which from then on is the source for representedObject; the
 * other two tabs get it only when they are the selected one, through tabWillBeSelected. That
 * method runs on a change of tab, on a new controller in a slot and at the end of configure, so a
 * page is supplied whichever of these comes last. clear takes the light from all of them again.
 */
#include "ui/settings/SettingsTabViewController.h"

#include "devices/light/LightDevice.h"
#include "devices/manager/DeviceManager.h"
#include "ui/kit/WindowKeys.h"
#include "ui/settings/DeviceSettingsTabSlot.h"
#include "ui/settings/DeviceSettingsViewController.h"
#include "ui/settings/GeneralDeviceSettingsViewController.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

SettingsTabViewController::SettingsTabViewController(const LightSettingsServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_tabView(new QTabWidget(this)),
      m_general(new GeneralDeviceSettingsViewController(services)), m_colors(new DeviceSettingsTabSlot),
      m_scenes(new DeviceSettingsTabSlot)
{
    m_tabView->addTab(m_general, tr("General"));
    m_tabView->addTab(m_colors, tr("Colors"));
    m_tabView->addTab(m_scenes, tr("Scenes"));
    // The tab widget is no control of its own: the keyboard reaches its strip, and assistive tools offer the strip.
    // (Its policy is passed on to the strip, which gets its own after.)
    m_tabView->setFocusPolicy(Qt::NoFocus);
    m_tabView->tabBar()->setFocusPolicy(Qt::TabFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabView);
    // Connected after the tabs are added, since adding the first tab already makes it current and
    // emits the signal.
    connect(m_tabView, &QTabWidget::currentChanged, this, &SettingsTabViewController::tabWillBeSelected);
    if (m_services.makeTabContent) {
        // release() hands the content over as a raw pointer, so from here on the slot has charge
        // of it. Without a factory both slots stay empty until a controller is set.
        m_colors->setController(m_services.makeTabContent(m_services, DeviceSettingsTab::Colors).release());
        m_scenes->setController(m_services.makeTabContent(m_services, DeviceSettingsTab::Scenes).release());
    }
    for (DeviceSettingsTabSlot* slot : {m_colors, m_scenes}) {
        connect(slot, &DeviceSettingsTabSlot::controllerChanged, this,
                [this, slot] { tabWillBeSelected(m_tabView->indexOf(slot)); });
    }
}

SettingsTabViewController::~SettingsTabViewController()
{
    clear();
}

void SettingsTabViewController::configure(LightDevice& light, bool allowForcedFirmwareUpdates)
{
    const bool tabStrip = light.supportsScenes();
    // Without a strip the user could not leave another page, so the general tab is selected before
    // the strip is hidden.
    if (!tabStrip) {
        selectTab(DeviceSettingsTab::General);
    }
    m_tabView->tabBar()->setVisible(tabStrip);
    // The tab widget hands the focus to its strip: a hidden strip would be a Tab stop that cannot take the focus,
    // where Tab stops moving.
    m_tabView->tabBar()->setFocusPolicy(tabStrip ? Qt::TabFocus : Qt::NoFocus);
    m_tabView->setDocumentMode(!tabStrip);
    layout()->setContentsMargins(0, tabStrip ? tabStripTopInset : 0, 0, 0);

    m_general->setRepresentedObject(&light);
    m_services.interface.deviceManager.addClient(*m_general);
    m_general->setAllowForcedFirmwareUpdates(allowForcedFirmwareUpdates);
    // Needed when the selected tab stays the same, as no currentChanged comes then: with Colors
    // still selected, its controller would keep the former light. It must follow the general tab's
    // setRepresentedObject, from which it reads the light.
    tabWillBeSelected(m_tabView->currentIndex());
}

LightDevice* SettingsTabViewController::representedObject() const
{
    // The general tab follows the light from configuration on, also to a new object the manager makes for it.
    return m_general->representedObject();
}

bool SettingsTabViewController::showsTabStrip() const
{
    // isHidden() tells whether the strip itself was hidden; isVisible() would also be false while
    // the window is not yet shown.
    return !m_tabView->tabBar()->isHidden();
}

void SettingsTabViewController::selectTab(DeviceSettingsTab tab)
{
    // The order here, the order of the addTab calls and the values of DeviceSettingsTab must
    // agree, since selectedTab casts the tab index straight back to the enum.
    QWidget* const tabs[] = {m_general, m_colors, m_scenes};
    m_tabView->setCurrentWidget(tabs[static_cast<int>(tab)]);
}

DeviceSettingsTab SettingsTabViewController::selectedTab() const
{
    return static_cast<DeviceSettingsTab>(m_tabView->currentIndex());
}

void SettingsTabViewController::focusFirstControl()
{
    const DeviceSettingsViewController* controller = controllerOf(m_tabView->currentIndex());
    QWidget* first = controller != nullptr ? controller->firstControl() : nullptr;
    // A slot without a controller, or a controller that names no first control, falls back to the
    // first Tab stop in the tab widget.
    if (first == nullptr) {
        first = WindowKeys::firstTabStop(*m_tabView);
    }
    if (first != nullptr) {
        first->setFocus(Qt::OtherFocusReason);
    }
}

DeviceSettingsViewController* SettingsTabViewController::controllerOf(int index) const
{
    QWidget* page = m_tabView->widget(index);
    if (page == m_general) {
        return m_general;
    }
    auto* slot = qobject_cast<DeviceSettingsTabSlot*>(page);
    return slot != nullptr ? slot->controller() : nullptr;
}

void SettingsTabViewController::tabWillBeSelected(int index)
{
    auto* slot = qobject_cast<DeviceSettingsTabSlot*>(m_tabView->widget(index));
    LightDevice* light = representedObject();
    // The general tab is no slot and returns here, as configure serves it directly. A controller
    // set in Scenes (index 2) while Colors (index 1) is selected is passed over too, and gets its
    // light when its tab is selected.
    if (light == nullptr || slot == nullptr || slot->controller() == nullptr || index != m_tabView->currentIndex()) {
        return;
    }
    DeviceSettingsViewController* controller = slot->controller();
    // A controller that already shows this light is not given it again when the user returns to
    // its tab; the addClient call below runs in either case.
    if (controller->representedObject() != light) {
        controller->setRepresentedObject(light);
    }
    m_services.interface.deviceManager.addClient(*controller);
}

bool SettingsTabViewController::windowShouldClose() const
{
    // Only the scenes page can hold the window open; while its slot is empty, nothing objects to
    // closing.
    DeviceSettingsViewController* sceneList = m_scenes->controller();
    return sceneList == nullptr || sceneList->shouldCloseWindow();
}

void SettingsTabViewController::clear()
{
    // Once the general tab has no light, representedObject() gives null, so selecting a tab hands
    // out no light until the next configure.
    m_general->setRepresentedObject(nullptr);
    for (DeviceSettingsTabSlot* slot : {m_colors, m_scenes}) {
        if (slot->controller() != nullptr) {
            slot->controller()->setRepresentedObject(nullptr);
        }
    }
}
