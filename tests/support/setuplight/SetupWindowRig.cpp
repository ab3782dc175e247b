/*
 * Plays a person's steps in a Bluetooth set-up window, on the services and simulated radio of
 * m_services. The steps act on m_window and then let the waiting outcomes run, so they are meant
 * to be called in turn: search, connectLight, prepare, join.
 */
#include "tests/support/setuplight/SetupWindowRig.h"

#include "ui/bluetooth/BluetoothSetupButton.h"
#include "ui/setup/SetupPages.h"

#include <QListWidget>
#include <QPushButton>

using namespace std::chrono_literals;

SetupWindowRig::SetupWindowRig() : SetupWindowRig(Options{}) {}

SetupWindowRig::SetupWindowRig(Options options) : m_services(options.dataFolder)
{
    // The member initializer has already read dataFolder, so the options can be moved here;
    // services() takes only their base part.
    m_ownedWindow = std::make_unique<BluetoothSetupWindowController>(m_services.services(std::move(options)));
    m_window = m_ownedWindow.get();
    QObject::connect(m_window, &BluetoothSetupWindowController::bluetoothSetupWindowControllerDidCancel, m_window,
                     [this] { ++m_endings; });
}

std::unique_ptr<BluetoothSetupWindowController> SetupWindowRig::takeWindow()
{
    return std::move(m_ownedWindow);
}

SetupWindowRig::~SetupWindowRig() = default;

void SetupWindowRig::search()
{
    m_window->pages().bluetoothWay->click();
    settle();
}

void SetupWindowRig::connectLight(const QUuid& light)
{
    m_window->selectDevice(light);
    m_window->pages().ok->click();
    settle();
}

void SetupWindowRig::prepare()
{
    advance(2s);
}

void SetupWindowRig::join(const QString& ssid, const QString& password)
{
    // A name that is not offered selects nothing, yet the password and the click still follow.
    for (const BluetoothWiFiInfo& network : m_window->wifiChoice().offeredNetworks()) {
        if (network.ssid() == ssid) {
            m_window->selectNetwork(network.identifier());
        }
    }
    m_window->setPassword(password);
    m_window->pages().ok->click();
    settle();
}
