#pragma once

#include "bluetooth/setup/SetupLink.h"

#include <QByteArray>
#include <QString>

struct SetupStatus;

// The certificate exchange with one light, one step at a time. The light is asked which items it holds
// ("CMD_INST_STATE", answered ACK_SRVC_<d>_CACR_<d>_TLSK_<d>); when one is missing, an upload is announced
// ("CMD_INIT", answered ACK), the missing items are written as framed packets and the light is asked again, until it
// holds all three. Every command is read back for its answer by the session.
//
// A run ends without success on a refusal (NAK), on the fourth installation-state answer in a row that lacks an item,
// when the light keeps taking uploads without ever holding the items, when an item cannot be made or sent, when a
// characteristic of the exchange is missing, or on an answer that is no answer (nothing else would follow it); the
// outcome says why, so the set-up does not wait for ever.
class CertificateInstallation final {
public:
    // Uploads one run may make before the light is given up on.
    static constexpr int maximumUploadsPerRun = 3;
    // Installation-state answers lacking an item, without an upload between them, after which the run ends.
    static constexpr int maximumRetryCount = 3;

    struct Outcome {
        enum class Kind { waiting, complete, failed };
        Kind kind = Kind::waiting;
        QString reason;
    };

    // `dataFolder` holds the installation's certificate authority.
    CertificateInstallation(const SetupLink& link, SetupStatus& status, const QString& dataFolder);

    // A new run, asking the light first: the uploads counted so far are forgotten.
    Outcome ask();
    // A new run that uploads what the stored state lacks, or asks when none is stored; complete at once when the
    // light lacks nothing.
    Outcome resume();
    // One answer read from the certificate-command characteristic.
    Outcome answerReceived(const QByteArray& value);

private:
    // Fails when the light lacks the command characteristic.
    Outcome writeCommand(const QString& command);
    Outcome writeCertificatesAndKeys();
    Outcome installationStateReceived(const QString& answer, int srvc, int cacr, int tlsk);
    // Whether the light's certificate manager exists, creating it on first use.
    Outcome ensureCertificateManager();

    const SetupLink& m_link;
    SetupStatus& m_status;
    const QString& m_dataFolder;
};
