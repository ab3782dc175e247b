#include "ui/devicerow/DeviceRowMenu.h"

#include "devices/light/LightDevice.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/presentation/LightHiding.h"

#include <QMenu>

DeviceRowMenu::DeviceRowMenu(AlertPresenter& alerts, QWidget& row)
    : QObject(&row), m_alerts(alerts), m_row(&row), m_menu(new QMenu(&row)),
      m_hide(m_menu->addAction(tr("Hide\u2026", "light row menu"))),
      m_rename(m_menu->addAction(tr("Rename\u2026", "light row menu"))),
      m_identify(m_menu->addAction(tr("Identify", "light row menu")))
{
    connect(m_hide, &QAction::triggered, this, &DeviceRowMenu::hideLight);
    connect(m_rename, &QAction::triggered, this, &DeviceRowMenu::renameRequested);
    connect(m_identify, &QAction::triggered, this, &DeviceRowMenu::identifyLight);
    setLight(nullptr);
}

DeviceRowMenu::~DeviceRowMenu() = default;

void DeviceRowMenu::setLight(LightDevice* light)
{
    m_light = light;
    for (QAction* action : {m_hide, m_rename, m_identify}) {
        action->setEnabled(light != nullptr);
    }
}

void DeviceRowMenu::hideLight()
{
    // The question closes the popover (ModalSession); what it closes is let go of only once it is answered, so the
    // row is still there to go on.
    if (m_light) {
        LightHiding::confirmAndHide(*m_light, m_alerts, m_row);
    }
}

void DeviceRowMenu::identifyLight()
{
    if (m_light) {
        m_light->identify();
    }
}
