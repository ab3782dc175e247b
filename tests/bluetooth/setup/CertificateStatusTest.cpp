/*
 * Each answer text goes through CertificateStatus::parse, and describe() flattens the result into
 * one short string, so a single table of input and expected pairs covers refusals, plain
 * acknowledgements, installation states and unrecognised text.
 */
#include "bluetooth/setup/CertificateStatus.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A readable form of a parse result: "ack 1 0 1", "ack", "nak busy", "nak -", "none".
QString describe(const std::optional<CertificateStatus>& status)
{
    if (!status) {
        return QStringLiteral("none");
    }
    if (status->kind == CertificateStatus::Kind::nak) {
        // A missing reason prints as "-" and an empty one as nothing, which keeps "NAK" ("nak -")
        // distinct from "NAK_" ("nak ").
        return QStringLiteral("nak ") + status->reason.value_or(QStringLiteral("-"));
    }
    // This check must precede the dereferences below, which need all three numbers to be present.
    if (!status->isInstallationState()) {
        return QStringLiteral("ack");
    }
    return QStringLiteral("ack %1 %2 %3").arg(*status->srvc).arg(*status->cacr).arg(*status->tlsk);
}

TEST(CertificateStatus, AnswersParseByTheFirstRuleThatApplies)
{
    // Matching is case-sensitive and not anchored to the start. A non-digit such as SRVC_x drops
    // the answer to a plain "ack" instead of rejecting it.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("ACK_SRVC_1_CACR_0_TLSK_1"), QStringLiteral("ack 1 0 1")},
        {QStringLiteral("xxACK_SRVC_1_CACR_0_TLSK_1yy"), QStringLiteral("ack 1 0 1")},
        {QStringLiteral("ACK_SRVC_2_CACR_9_TLSK_0"), QStringLiteral("ack 2 9 0")},
        {QStringLiteral("ACK"), QStringLiteral("ack")},
        {QStringLiteral("ACK_SRVC_x_CACR_0_TLSK_1"), QStringLiteral("ack")},
        {QStringLiteral("NAK_busy"), QStringLiteral("nak busy")},
        {QStringLiteral("NAK_"), QStringLiteral("nak ")},
        {QStringLiteral("NAK_first line\nsecond"), QStringLiteral("nak first line")},
        {QStringLiteral("NAK"), QStringLiteral("nak -")},
        // A refusal found anywhere wins over a leading ACK.
        {QStringLiteral("ACK NAK_later"), QStringLiteral("nak later")},
        {QStringLiteral("OK"), QStringLiteral("none")},
        {QString(), QStringLiteral("none")},
        {QStringLiteral("ack"), QStringLiteral("none")},
    };
    for (const auto& [answer, expected] : cases) {
        EXPECT_EQ(describe(CertificateStatus::parse(answer)), expected) << answer.toStdString();
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
