/*
 * Drives the certificate exchange with a light step by step, keeping all progress in the
 * SetupStatus. ask or resume makes the first write, and after that each answer passed to
 * answerReceived decides the next one. A state answer that lacks an item leads to an upload
 * announcement, a plain ACK to the upload itself, and the upload to a new question about the
 * state. A waiting outcome handed to the caller means that a command is out and its answer is due;
 * complete and failed end the run.
 */
#include "bluetooth/setup/CertificateInstallation.h"

#include "bluetooth/setup/CertificateItems.h"
#include "bluetooth/setup/CertificateStatus.h"
#include "bluetooth/setup/SetupStatus.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/Utf8Text.h"
#include "securechannel/certificates/CertificateManager.h"

#include <array>
#include <vector>

namespace {

using ShortId = BluetoothDeviceInfo::ShortId;
using DataType = BluetoothSliceableData::DataType;
using Outcome = CertificateInstallation::Outcome;

const QString installationStateCommand = QStringLiteral("CMD_INST_STATE");
const QString initCommand = QStringLiteral("CMD_INIT");
// The set-up supports one model, so every light's items come from its authority folder.
const QString certificatesDirectoryName = QStringLiteral("pki_Vantor_Vell_Rix");

Outcome failed(const QString& reason)
{
    return {Outcome::Kind::failed, reason};
}

} // namespace

// All three arguments are kept by reference, so they must outlive this object; a temporary link or
// folder string would dangle.
CertificateInstallation::CertificateInstallation(const SetupLink& link, SetupStatus& status, const QString& dataFolder)
    : m_link(link), m_status(status), m_dataFolder(dataFolder)
{
}

Outcome CertificateInstallation::ask()
{
    m_status.uploadCount = 0;
    return writeCommand(installationStateCommand);
}

// With a state stored, this goes straight to the upload without announcing it by CMD_INIT.
Outcome CertificateInstallation::resume()
{
    m_status.uploadCount = 0;
    return writeCertificatesAndKeys();
}

Outcome CertificateInstallation::writeCommand(const QString& command)
{
    if (!m_link.write(ShortId::certificateCommand, BluetoothDeviceInfo::commandData(command))) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("%1 could not write certificate %2 command, characteristic unavailable")
                   .arg(m_link.logPrefix(), command));
        return failed(QStringLiteral("the light has no certificate command characteristic"));
    }
    LD_LOG(Debug, Bluetooth, QStringLiteral("%1 will write certificate %2 command").arg(m_link.logPrefix(), command));
    // The default outcome is waiting: the command has gone to the link, and the exchange goes on
    // when answerReceived gets its answer.
    return {};
}

Outcome CertificateInstallation::answerReceived(const QByteArray& value)
{
    // Each command is answered by the one read that follows it: an answer that says nothing leaves nothing to wait
    // for.
    const std::optional<QString> answer = utf8Text(value);
    if (!answer) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("%1 got a certificate answer that is not UTF-8").arg(m_link.logPrefix()));
        return failed(QStringLiteral("the light's answer could not be read"));
    }
    LD_LOG(Debug, Bluetooth, QStringLiteral("%1 got certificate state: %2").arg(m_link.logPrefix(), *answer));
    const std::optional<CertificateStatus> status = CertificateStatus::parse(*answer);
    if (!status) {
        return failed(QStringLiteral("the light's answer is no certificate answer"));
    }
    // A refusal leaves a stored installation state in place, so a resume after a refused CMD_INIT
    // uploads from it.
    if (status->kind == CertificateStatus::Kind::nak) {
        const QString reason = status->reason.value_or(QStringLiteral("no reason"));
        LD_LOG(
            Debug, Bluetooth,
            QStringLiteral("%1 could not update certificate installation status: %2").arg(m_link.logPrefix(), reason));
        return failed(QStringLiteral("the light refused: %1").arg(reason));
    }
    // An ACK without digits is the go-ahead for the upload. parse sets the three digits together,
    // so past this check all of them can be dereferenced.
    if (!status->isInstallationState()) {
        return writeCertificatesAndKeys();
    }
    return installationStateReceived(*answer, *status->srvc, *status->cacr, *status->tlsk);
}

// Stores the answer as the new state, with a count one above the stored one, then ends the run or
// announces an upload. The count grows only while state answers follow each other without an
// upload, because writeCertificatesAndKeys clears the state and the next answer starts again at 1.
Outcome CertificateInstallation::installationStateReceived(const QString& answer, int srvc, int cacr, int tlsk)
{
    LD_LOG(Debug, Bluetooth,
           QStringLiteral("%1 did update certificate installation status: %2").arg(m_link.logPrefix(), answer));
    const int previous = m_status.certificateInstallationState ? m_status.certificateInstallationState->retryCount : 0;
    // The values go in as cacr, srvc, tlsk, while the answer lists srvc first; swapping them would
    // make the upload send the wrong items. A digit other than 0 counts as installed.
    m_status.certificateInstallationState =
        BluetoothDeviceInfo::CertificateInstallationState{cacr != 0, srvc != 0, tlsk != 0, previous + 1};
    if (cacr != 0 && srvc != 0 && tlsk != 0) {
        return {Outcome::Kind::complete, {}};
    }
    // With a maximum of 3, the first three answers find previous at 0, 1 and 2 and go on; the
    // fourth finds 3 and fails, reporting 4 answers. The check for completeness comes first, so a
    // fourth answer that holds all items still succeeds.
    if (previous >= maximumRetryCount) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("%1 failed to install certificates after %2 retries")
                   .arg(m_link.logPrefix(), QString::number(previous + 1)));
        return failed(QStringLiteral("the light still lacks certificates after %1 answers").arg(previous + 1));
    }
    return writeCommand(initCommand);
}

// Uploads what the last state answer lacked, then asks for the state again, so that the next
// answer shows whether the light installed the items.
Outcome CertificateInstallation::writeCertificatesAndKeys()
{
    if (!m_status.certificateInstallationState) {
        return writeCommand(installationStateCommand);
    }
    const BluetoothDeviceInfo::CertificateInstallationState state = *m_status.certificateInstallationState;
    // The state is used up before anything is sent: an upload makes it stale, and clearing it
    // restarts the retry count. The exits below therefore leave none stored, and the next resume
    // asks the light first.
    m_status.certificateInstallationState.reset();
    std::vector<DataType> missing;
    // The order here is the order of sending. After ACK_SRVC_0_CACR_1_TLSK_0, missing holds srvc
    // and then tlsk.
    for (const auto& [type, installed] :
         std::array<std::pair<DataType, bool>, 3>{{{DataType::cacr, state.rootCertificate},
                                                   {DataType::srvc, state.deviceChain},
                                                   {DataType::tlsk, state.deviceKey}}}) {
        if (!installed) {
            missing.push_back(type);
        }
    }
    if (missing.empty()) {
        // A light asked again after it reported every item (a retried Wi-Fi scan) goes on with its scan instead of
        // leaving the set-up waiting for an answer that never comes.
        return {Outcome::Kind::complete, {}};
    }
    // Checked before the packets are made, since without this characteristic the link would send
    // none of them.
    if (!m_link.has(ShortId::certificateData)) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("%1 could not write certificates, characteristic unavailable").arg(m_link.logPrefix()));
        return failed(QStringLiteral("the light has no certificate data characteristic"));
    }
    // Unlike the retry count, the upload count survives the clearing of the state, so it is what
    // stops a light that acknowledges each upload yet keeps reporting items as missing. Uploads go
    // out at counts 0, 1 and 2; the fourth attempt finds 3 and fails.
    if (m_status.uploadCount >= maximumUploadsPerRun) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("%1 took %2 certificate uploads without installing them, giving up")
                   .arg(m_link.logPrefix(), QString::number(m_status.uploadCount)));
        return failed(QStringLiteral("the light does not install the certificates it receives"));
    }
    // Success comes back as the default waiting kind, so only failed ends the step here.
    if (const Outcome outcome = ensureCertificateManager(); outcome.kind == Outcome::Kind::failed) {
        return outcome;
    }
    // Every packet is made before the first is written: an item that cannot be made or sent leaves no half upload.
    std::vector<SecretBytes> packets;
    // Runs parallel to packets, for the log: numbers[i] is packet i's place within its item and
    // that item's packet count. An item of three packets adds 1/3, 2/3 and 3/3.
    std::vector<std::pair<qsizetype, qsizetype>> numbers;
    for (const DataType type : missing) {
        CertificateResult<BluetoothSliceableData> item = certificateItem(type, *m_status.certificateManager);
        if (!item) {
            LD_LOG(Error, Bluetooth,
                   QStringLiteral("%1 could not make certificate item %2: %3")
                       .arg(m_link.logPrefix(), BluetoothSliceableData::rawValue(type),
                            item.error().localizedDescription()));
            return failed(QStringLiteral("a certificate item could not be made"));
        }
        std::optional<std::vector<SecretBytes>> itemPackets = item->packets();
        if (!itemPackets) {
            return failed(QStringLiteral("a certificate item is too large to send"));
        }
        const qsizetype count = static_cast<qsizetype>(itemPackets->size());
        for (qsizetype index = 0; index < count; ++index) {
            packets.push_back(std::move((*itemPackets)[static_cast<std::size_t>(index)]));
            numbers.emplace_back(index + 1, count);
        }
    }
    // Counted once per upload, however many items it holds, and only when all packets exist, so an
    // item that cannot be made uses up no attempt.
    ++m_status.uploadCount;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        LD_LOG(Debug, Bluetooth,
               QStringLiteral("Sending certificate chunk %1/%2 (%3 bytes)")
                   .arg(numbers[i].first)
                   .arg(numbers[i].second)
                   .arg(packets[i].size()));
        m_link.write(ShortId::certificateData, packets[i].view());
    }
    return writeCommand(installationStateCommand);
}

// The manager is kept in the status, so later uploads to this light reuse it. A failed creation
// stores nothing, and the next upload tries again.
Outcome CertificateInstallation::ensureCertificateManager()
{
    if (m_status.certificateManager) {
        return {};
    }
    CertificateResult<std::unique_ptr<CertificateManager>> created =
        CertificateManager::create(certificatesDirectoryName, m_dataFolder);
    if (!created) {
        // The authority lives in the user's data folder here, where a disk can fail: a failure to report, not to
        // end the program over.
        LD_LOG(Error, Bluetooth,
               QStringLiteral("Could not create certificate manager: %1").arg(created.error().localizedDescription()));
        return failed(QStringLiteral("the certificate authority could not be loaded"));
    }
    m_status.certificateManager = created.take();
    return {};
}
