#pragma once

#include "bluetooth/records/BluetoothDeviceInfo.h"
#include "bluetooth/records/SetupAdvertisement.h"
#include "tests/support/setuplight/CertificateReceiver.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <vector>

// A light waiting to be set up, speaking the set-up protocol from the light's side: it advertises the set-up
// service and maker's data, answers the certificate commands and takes the framed items (CertificateReceiver),
// scans "networks" and reports them as scan parts, takes the connection behaviour and the credential record, and
// runs its state on to connected, announcing its IPv4 address. Each step can be told to fail.
//
// It has no radio of its own: SimulatedSetupRadio hands it the central's writes, reads and notification switches
// and carries its notifications back.
class SimulatedSetupLight final {
public:
    using ShortId = BluetoothDeviceInfo::ShortId;
    using State = BluetoothDeviceInfo::State;

    // How the light misbehaves.
    enum class Fault {
        none,
        nakInstallationState, // answers "CMD_INST_STATE" with NAK_busy
        nakInit,              // answers "CMD_INIT" with NAK
        neverInstall,         // acknowledges "CMD_INIT" and takes the items, but never reports them installed
        answerInitWithState,  // answers "CMD_INIT" with its installation state instead of ACK
        truncatedInitAnswer,  // answers "CMD_INIT" with ACK followed by the first two bytes of a three-byte character
        failingScan,          // ends every scan in errorScan, without results
        wrongPassword,        // ends every join with errorWrongPassword
        silentJoin,           // takes the credential and stays in wifiCredentialReceived, never announcing an address
    };

    struct Options {
        SetupAdvertisement advertisement = defaultAdvertisement();
        // The name it advertises, which the radio shows in its description of the light.
        QString localName = QStringLiteral("VVR-Setup");
        // The characteristics of its set-up service, in order; by default all of them.
        std::vector<ShortId> characteristics = allCharacteristics();
        bool hasSetupService = true;
        bool refusesConnection = false;
        // Items the light holds already.
        bool hasRootCertificate = false;
        bool hasDeviceChain = false;
        bool hasDeviceKey = false;
        // The root the items must chain to, when known.
        std::optional<X509Certificate> expectedRoot;
        // The network records it reports, as sent: one scan part each, the last with the last-part bit.
        std::vector<QByteArray> networkRecords;
        // State reads answered with wifiScanning, then with wifiCredentialReceived, before the next state.
        int scanningReads = 2;
        int joiningReads = 2;
        QString password;
        std::array<quint8, 4> ipAddress{192, 168, 1, 23};
        Fault fault = Fault::none;
        // Writes to these fail as a light refuses them.
        std::set<ShortId> refusedWrites;
    };

    static SetupAdvertisement defaultAdvertisement();
    static std::vector<ShortId> allCharacteristics();

    SimulatedSetupLight(const QUuid& identifier, Options options);

    const QUuid& identifier() const { return m_identifier; }
    const Options& options() const { return m_options; }
    Options& options() { return m_options; }

    // Called with each notification the light sends while the central listens on that characteristic.
    void setNotifier(std::function<void(ShortId, const QByteArray&)> notifier) { m_notifier = std::move(notifier); }

    // The central's operations; a write answers with an error text, empty on success.
    QString write(ShortId characteristic, const QByteArray& value);
    QByteArray read(ShortId characteristic);
    void setNotifying(ShortId characteristic, bool enabled);
    bool isNotifying(ShortId characteristic) const { return m_notifying.count(characteristic) != 0; }

    State state() const { return m_state; }
    const CertificateReceiver& certificates() const { return m_certificates; }
    // The commands written, in order.
    const QStringList& commands() const { return m_commands; }
    int identifyCount() const { return m_identifyCount; }
    int stateReads() const { return m_stateReads; }
    std::optional<quint8> behavior() const { return m_behavior; }
    // The network name and password of the last credential record taken.
    std::optional<std::pair<QString, QString>> credential() const { return m_credential; }
    // Protocol faults found in what the central sent.
    QStringList errors() const { return m_errors + m_certificates.errors(); }

private:
    QString installationState() const;
    bool installed(bool heldBefore, bool received) const;
    void commandReceived(const QString& command);
    QString credentialReceived(const QByteArray& payload);
    QByteArray stateRead();
    void sendScanResults();
    void notify(ShortId characteristic, const QByteArray& value);

    QUuid m_identifier;
    Options m_options;
    std::function<void(ShortId, const QByteArray&)> m_notifier;
    std::set<ShortId> m_notifying;
    CertificateReceiver m_certificates;
    State m_state = State::connected;
    QByteArray m_commandAnswer;
    QStringList m_commands;
    int m_readsLeft = 0;
    int m_identifyCount = 0;
    int m_stateReads = 0;
    std::optional<quint8> m_behavior;
    std::optional<std::pair<QString, QString>> m_credential;
    QStringList m_errors;
};
