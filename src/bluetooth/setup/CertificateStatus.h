#pragma once

#include <QString>

#include <optional>

// One text answer of a light on its certificate-command characteristic.
struct CertificateStatus {
    enum class Kind { ack, nak };

    // The first rule that applies: "ACK_SRVC_<d>_CACR_<d>_TLSK_<d>" anywhere in the text (an installation state),
    // "NAK_<reason>" anywhere (a refusal with the rest of that line as reason), a text beginning with "ACK" (ready
    // for an upload), a text beginning with "NAK" (a refusal without reason); anything else is no answer.
    static std::optional<CertificateStatus> parse(const QString& answer);

    bool isInstallationState() const { return kind == Kind::ack && srvc.has_value(); }

    Kind kind = Kind::ack;
    // The digits of an installation state; 0 means missing.
    std::optional<int> srvc;
    std::optional<int> cacr;
    std::optional<int> tlsk;
    std::optional<QString> reason;
};
