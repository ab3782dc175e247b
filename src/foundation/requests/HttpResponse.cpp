/*
 * Turns a numeric reply status into lower-case English words for log lines. An exact lookup in a
 * constant table comes first; a code without an entry is named by its hundreds class, so every
 * integer yields a non-empty text.
 */
#include "foundation/requests/HttpResponse.h"

#include <QHash>

namespace {

const QHash<int, const char*>& reasonPhrases()
{
    // Built once, at the first call, and only read afterwards, so lookups from several threads
    // need no lock. The values are string literals, whose pointers stay valid for the whole run.
    static const QHash<int, const char*> phrases = {
        {100, "continue"},
        {101, "switching protocols"},
        {200, "ok"},
        {201, "created"},
        {202, "accepted"},
        {203, "non-authoritative information"},
        {204, "no content"},
        {205, "reset content"},
        {206, "partial content"},
        {300, "multiple choices"},
        {301, "moved permanently"},
        {302, "found"},
        {303, "see other"},
        {304, "not modified"},
        {305, "use proxy"},
        {307, "temporary redirect"},
        {308, "permanent redirect"},
        {400, "bad request"},
        {401, "unauthorized"},
        {402, "payment required"},
        {403, "forbidden"},
        {404, "not found"},
        {405, "method not allowed"},
        {406, "not acceptable"},
        {407, "proxy authentication required"},
        {408, "request timeout"},
        {409, "conflict"},
        {410, "gone"},
        {411, "length required"},
        {412, "precondition failed"},
        {413, "content too large"},
        {414, "uri too long"},
        {415, "unsupported media type"},
        {416, "range not satisfiable"},
        {417, "expectation failed"},
        {421, "misdirected request"},
        {422, "unprocessable content"},
        {426, "upgrade required"},
        {428, "precondition required"},
        {429, "too many requests"},
        {431, "request header fields too large"},
        {500, "internal server error"},
        {501, "not implemented"},
        {502, "bad gateway"},
        {503, "service unavailable"},
        {504, "gateway timeout"},
        {505, "http version not supported"},
        {511, "network authentication required"},
    };
    return phrases;
}

} // namespace

QString HttpResponse::localizedString(int statusCode)
{
    // The nullptr default marks a code without an entry, such as 306, which then falls through to
    // the classes below.
    if (const char* phrase = reasonPhrases().value(statusCode, nullptr)) {
        return QLatin1String(phrase);
    }
    // Integer division drops the last two digits: 306 / 100 is 3, "redirection". Zero (the field's
    // initial value), negative codes and those from 600 up match no case and end in the default.
    switch (statusCode / 100) {
    case 1:
        return QStringLiteral("informational");
    case 2:
        return QStringLiteral("success");
    case 3:
        return QStringLiteral("redirection");
    case 4:
        return QStringLiteral("client error");
    case 5:
        return QStringLiteral("server error");
    default:
        return QStringLiteral("unknown status");
    }
}
