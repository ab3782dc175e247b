#include "devices/light/LightNaming.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightNameStore.h"

LightNaming::LightNaming(LightDevice& light, DocumentExchange& documents) : m_light(light), m_documents(documents) {}

void LightNaming::setName(const QString& name)
{
    if (name == this->name()) {
        return;
    }
    m_name = name;
    emit m_light.nameChanged();
    renamed();
}

void LightNaming::renamed()
{
    AccessoryInfo* working = m_documents.accessoryInfo().working();
    if (m_light.supportsSetAccessoryInfo() && working) {
        working->setDisplayName(name());
    }
    // A light renamed back to its own name has no custom name any more; keeping the old one would bring it back at
    // the next start.
    if (name() == m_light.internalName()) {
        LightNameStore(m_light.preferences()).removeCustomName(m_light.internalName());
    } else {
        m_light.saveCustomName();
    }
    m_light.manager().report(DeviceEvent::deviceNameDidChange, &m_light);
}

void LightNaming::setHidden(bool hidden)
{
    if (hidden == m_hidden) {
        return;
    }
    m_hidden = hidden;
    emit m_light.hiddenChanged();
    hiddenStateChanged();
}

void LightNaming::hiddenStateChanged()
{
    if (!m_light.currentAccessoryInfo()) {
        return;
    }
    LightNameStore(m_light.preferences()).setHidden(m_light.currentAccessoryInfo()->serialNumber(), m_hidden);
    if (m_hidden) {
        m_light.manager().deviceDidHide(&m_light);
        return;
    }
    m_light.manager().deviceDidUnhide(&m_light);
    // A light shown again is fetched afresh.
    m_light.initializeDevice(0, {});
}

const QString& LightNaming::name() const
{
    if (!m_name) {
        m_name = initialName();
    }
    return *m_name;
}

QString LightNaming::description() const
{
    // The name the user knows the light by now: after a rename, log lines follow it.
    return QStringLiteral("<%1: 0x%2> %3")
        .arg(m_light.productClassName())
        .arg(reinterpret_cast<quintptr>(&m_light), 0, 16)
        .arg(name());
}

std::optional<QString> LightNaming::customName(const QString& name) const
{
    return LightNameStore(m_light.preferences()).customName(name);
}

QString LightNaming::initialName() const
{
    const std::optional<QString> custom = LightNameStore(m_light.preferences()).customName(m_light.internalName());
    return custom && !custom->isEmpty() ? *custom : m_light.internalName();
}

void LightNaming::saveCustomName()
{
    LightNameStore(m_light.preferences()).setCustomName(m_light.internalName(), name());
}

void LightNaming::adoptDisplayName()
{
    if (!m_light.supportsSetAccessoryInfo() || !m_light.currentAccessoryInfo()) {
        return;
    }
    const std::optional<QString> displayName = m_light.currentAccessoryInfo()->displayName();
    if (!displayName || displayName->isEmpty() || *displayName == name()) {
        return;
    }
    // The light keeps this name itself and reports it whenever it is fetched: no custom name is stored for it. Stored,
    // the dictionary would hold every light ever seen (a stream of lights that each come and go for a second), and an
    // older custom name would show again at the next start until the light reports.
    m_name = *displayName;
    emit m_light.nameChanged();
    LightNameStore(m_light.preferences()).removeCustomName(m_light.internalName());
    m_light.manager().report(DeviceEvent::deviceNameDidChange, &m_light);
}

void LightNaming::updateHiddenState()
{
    const std::optional<QStringList> hidden = LightNameStore(m_light.preferences()).hiddenIdentifiers();
    if (hidden && m_light.currentAccessoryInfo()) {
        m_light.setHidden(hidden->contains(m_light.currentAccessoryInfo()->serialNumber()));
    }
}
