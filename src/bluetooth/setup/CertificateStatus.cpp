/*
 * Turns a light's text answer into a CertificateStatus by trying the detailed forms before the
 * bare prefixes. An installation state also begins with ACK, so testing that prefix first would
 * lose its digits.
 */
#include "bluetooth/setup/CertificateStatus.h"

#include <QRegularExpression>

std::optional<CertificateStatus> CertificateStatus::parse(const QString& answer)
{
    static const QRegularExpression installationState(QStringLiteral("ACK_SRVC_(\\d)_CACR_(\\d)_TLSK_(\\d)"));
    static const QRegularExpression refusal(QStringLiteral("NAK_(.*)"));
    // Each capture is exactly one digit, so at(0) exists. "ACK_SRVC_1_CACR_0_TLSK_1" gives srvc 1,
    // cacr 0 and tlsk 1.
    const auto digit = [](const QString& text) { return text.at(0).digitValue(); };
    if (const QRegularExpressionMatch match = installationState.match(answer); match.hasMatch()) {
        return CertificateStatus{Kind::ack, digit(match.captured(1)), digit(match.captured(2)),
                                 digit(match.captured(3)), std::nullopt};
    }
    // "NAK_" alone gives an empty reason here, while "NAK" falls through to the prefix check and
    // gives none.
    if (const QRegularExpressionMatch match = refusal.match(answer); match.hasMatch()) {
        return CertificateStatus{Kind::nak, std::nullopt, std::nullopt, std::nullopt, match.captured(1)};
    }
    if (answer.startsWith(QLatin1String("ACK"))) {
        return CertificateStatus{};
    }
    if (answer.startsWith(QLatin1String("NAK"))) {
        return CertificateStatus{Kind::nak, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    }
    return std::nullopt;
}
