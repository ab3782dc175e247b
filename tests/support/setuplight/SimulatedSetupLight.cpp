/*
 * Plays the light's half of the set-up protocol as a state machine without a clock. The central's
 * writes start a phase: wifiScanning starts a scan, a valid credential record starts a join. Reads
 * of the state then carry the phase on, since stateRead() counts m_readsLeft down and moves to the
 * result once it has run out. Scan parts and the address go out through notify() from within such
 * a read. Unexpected reads, writes and commands are noted in m_errors, whereas refusals and faults
 * set in the options leave no entry there.
 */
#include "tests/support/setuplight/SimulatedSetupLight.h"

#include "bluetooth/records/Crc16.h"

#include <QtEndian>

namespace {

constexpr qsizetype maximumCredentialPayload = 104;
constexpr quint16 lastPartBit = 0x8000;

} // namespace

SetupAdvertisement SimulatedSetupLight::defaultAdvertisement()
{
    SetupAdvertisement advertisement;
    advertisement.serviceUuids = {BluetoothDeviceInfo::uuid(ShortId::setupService)};
    advertisement.manufacturerData = QByteArray::fromHex("d3d201");
    advertisement.connectable = true;
    return advertisement;
}

std::vector<SimulatedSetupLight::ShortId> SimulatedSetupLight::allCharacteristics()
{
    return {ShortId::state,           ShortId::wifiScanResults,    ShortId::wifiCredential,
            ShortId::certificateData, ShortId::certificateCommand, ShortId::wifiConnectionBehavior,
            ShortId::ipAddress,       ShortId::identify,           ShortId::failureTimerMarker};
}

// The receiver is built from m_options because the parameter has been moved from by then; this
// relies on m_options being declared before m_certificates.
SimulatedSetupLight::SimulatedSetupLight(const QUuid& identifier, Options options)
    : m_identifier(identifier), m_options(std::move(options)),
      m_certificates(m_options.expectedRoot, m_options.hasRootCertificate)
{
}

QString SimulatedSetupLight::write(ShortId characteristic, const QByteArray& value)
{
    // Checked before anything else, so a refused write changes no state and does not count as a
    // protocol fault.
    if (m_options.refusedWrites.count(characteristic) != 0) {
        return QStringLiteral("write not permitted");
    }
    switch (characteristic) {
    case ShortId::certificateCommand:
        commandReceived(QString::fromUtf8(value));
        return {};
    case ShortId::certificateData:
        m_certificates.packetReceived(value);
        return {};
    case ShortId::state:
        // Scanning is the one state the central may ask for; the others are reached by the light
        // itself.
        if (value != QByteArray(1, static_cast<char>(State::wifiScanning))) {
            m_errors.append(QStringLiteral("state written with %1").arg(QString::fromLatin1(value.toHex())));
            return QStringLiteral("write not permitted");
        }
        m_state = State::wifiScanning;
        m_readsLeft = m_options.scanningReads;
        return {};
    case ShortId::wifiConnectionBehavior:
        if (value.size() != 1) {
            m_errors.append(QStringLiteral("behaviour of %1 bytes").arg(value.size()));
            return QStringLiteral("invalid attribute value length");
        }
        m_behavior = static_cast<quint8>(value.at(0));
        return {};
    case ShortId::wifiCredential:
        return credentialReceived(value);
    case ShortId::identify:
        ++m_identifyCount;
        return {};
    default:
        m_errors.append(QStringLiteral("write to characteristic %1").arg(static_cast<int>(characteristic), 0, 16));
        return QStringLiteral("write not permitted");
    }
}

QByteArray SimulatedSetupLight::read(ShortId characteristic)
{
    switch (characteristic) {
    case ShortId::certificateCommand:
        return m_commandAnswer;
    case ShortId::state:
        return stateRead();
    case ShortId::wifiConnectionBehavior:
        return m_behavior ? QByteArray(1, static_cast<char>(*m_behavior)) : QByteArray();
    default:
        m_errors.append(QStringLiteral("read of characteristic %1").arg(static_cast<int>(characteristic), 0, 16));
        return {};
    }
}

void SimulatedSetupLight::setNotifying(ShortId characteristic, bool enabled)
{
    if (enabled) {
        m_notifying.insert(characteristic);
    } else {
        m_notifying.erase(characteristic);
    }
}

// An item held from the start counts whatever arrives. A received one counts only once the
// receiver is complete, so new items do not show up one by one while the transfer is still
// running.
bool SimulatedSetupLight::installed(bool heldBefore, bool received) const
{
    return heldBefore || (received && m_certificates.isComplete() && m_options.fault != Fault::neverInstall);
}

QString SimulatedSetupLight::installationState() const
{
    // A light that holds just the root certificate answers ACK_SRVC_0_CACR_1_TLSK_0.
    return QStringLiteral("ACK_SRVC_%1_CACR_%2_TLSK_%3")
        .arg(installed(m_options.hasDeviceChain, m_certificates.hasDeviceChain()) ? 1 : 0)
        .arg(installed(m_options.hasRootCertificate, m_certificates.hasRootCertificate()) ? 1 : 0)
        .arg(installed(m_options.hasDeviceKey, m_certificates.hasDeviceKey()) ? 1 : 0);
}

// Only prepares the answer: the central gets it by reading certificateCommand afterwards, and the
// next command replaces it.
void SimulatedSetupLight::commandReceived(const QString& command)
{
    m_commands.append(command);
    if (command == QLatin1String("CMD_INST_STATE")) {
        m_commandAnswer = m_options.fault == Fault::nakInstallationState ? QByteArrayLiteral("NAK_busy")
                                                                         : installationState().toUtf8();
    } else if (command == QLatin1String("CMD_INIT")) {
        if (m_options.fault == Fault::nakInit) {
            m_commandAnswer = QByteArrayLiteral("NAK");
        } else if (m_options.fault == Fault::answerInitWithState) {
            m_commandAnswer = installationState().toUtf8();
        } else if (m_options.fault == Fault::truncatedInitAnswer) {
            m_commandAnswer = QByteArrayLiteral("ACK\xE2\x82");
        } else {
            m_commandAnswer = QByteArrayLiteral("ACK");
        }
    } else {
        m_errors.append(QStringLiteral("unknown command %1").arg(command));
        m_commandAnswer = QByteArrayLiteral("NAK_unknown command");
    }
}

QString SimulatedSetupLight::credentialReceived(const QByteArray& payload)
{
    const auto reject = [this](const QString& reason) {
        m_errors.append(QStringLiteral("credential: %1").arg(reason));
        return QStringLiteral("invalid attribute value");
    };
    if (payload.size() > maximumCredentialPayload) {
        return reject(QStringLiteral("%1 bytes").arg(payload.size()));
    }
    // The first byte counts the whole payload, itself included. Nine bytes are the least, one for
    // the length and eight of framing around an empty name and password, which also keeps the
    // fixed offsets read below in range.
    if (payload.size() < 9 || static_cast<quint8>(payload.at(0)) != payload.size()) {
        return reject(QStringLiteral("length byte does not match"));
    }
    const QByteArray record = payload.sliced(1);
    const quint16 ssidLength = qFromLittleEndian<quint16>(record.constData() + 2);
    const quint16 passwordLength = qFromLittleEndian<quint16>(record.constData() + 4);
    // The eight bytes are two leading ones, two for each length and two for the CRC. "Home" with
    // "correct horse" gives 8 + 4 + 13 = 25, so the payload has 26 bytes and starts with 26.
    if (record.size() != 8 + ssidLength + passwordLength) {
        return reject(QStringLiteral("field lengths do not match"));
    }
    // The CRC covers the record up to the CRC itself, without the payload's length byte.
    if (setupCrc16(QByteArrayView(record).first(record.size() - 2)) !=
        qFromLittleEndian<quint16>(record.constData() + record.size() - 2)) {
        return reject(QStringLiteral("CRC mismatch"));
    }
    m_credential = std::make_pair(QString::fromUtf8(record.sliced(6, ssidLength)),
                                  QString::fromUtf8(record.sliced(6 + ssidLength, passwordLength)));
    // The password is not compared yet: the write succeeds even with a wrong one, and the verdict
    // comes from a later state read.
    m_state = State::wifiCredentialReceived;
    m_readsLeft = m_options.joiningReads;
    return {};
}

QByteArray SimulatedSetupLight::stateRead()
{
    ++m_stateReads;
    // The state is tested first, so only reads in a waiting phase use up the counter that both
    // phases share. With scanningReads at 2, two reads still answer wifiScanning and the third
    // answers wifiScanDone.
    if (m_state == State::wifiScanning && m_readsLeft-- <= 0) {
        if (m_options.fault == Fault::failingScan) {
            m_state = State::errorScan;
        } else {
            m_state = State::wifiScanDone;
            sendScanResults();
        }
    } else if (m_state == State::wifiCredentialReceived && m_options.fault != Fault::silentJoin && m_readsLeft-- <= 0) {
        // m_credential is set here, as credentialReceived() stores it before entering this state.
        if (m_options.fault == Fault::wrongPassword || m_credential->second != m_options.password) {
            m_state = State::errorWrongPassword;
        } else {
            m_state = State::wifiConnected;
            const auto& address = m_options.ipAddress;
            notify(ShortId::ipAddress, QByteArray(reinterpret_cast<const char*>(address.data()), 4));
        }
    }
    return QByteArray(1, static_cast<char>(m_state));
}

void SimulatedSetupLight::sendScanResults()
{
    const auto& records = m_options.networkRecords;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The index fills the low bits and the last part adds the top one: three records get
        // 0x0000, 0x0001 and 0x8002, the low byte sent first. With no records nothing is sent, not
        // even a last part.
        const quint16 header = static_cast<quint16>(i) | (i + 1 == records.size() ? lastPartBit : 0);
        QByteArray part(2, '\0');
        qToLittleEndian(header, part.data());
        notify(ShortId::wifiScanResults, part + records[i]);
    }
}

void SimulatedSetupLight::notify(ShortId characteristic, const QByteArray& value)
{
    // A value nobody listens for is dropped, not kept, so the central has to switch notifications
    // on before the read that sets them off.
    if (isNotifying(characteristic) && m_notifier) {
        m_notifier(characteristic, value);
    }
}
