/*
 * Cuts the request head off the start of the received bytes, reads the target and the first Origin
 * from it, and judges that Origin.
 */
#include "remote/UpgradeRequest.h"

#include <QList>

std::optional<qsizetype> UpgradeRequest::headLength(const QByteArray& bytes)
{
    const qsizetype blankLine = bytes.indexOf(QByteArrayLiteral("\r\n\r\n"));
    // The blank line's four bytes belong to the head: "GET / HTTP/1.1\r\n\r\n" matches at 14 and
    // has length 18.
    return blankLine < 0 ? std::nullopt : std::optional<qsizetype>(blankLine + 4);
}

std::optional<UpgradeRequest> UpgradeRequest::parse(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    // Splitting at '\n' leaves a '\r' on each line, which trimmed() takes off.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine.at(0).isEmpty() || !requestLine.at(2).startsWith("HTTP/")) {
        return std::nullopt;
    }
    UpgradeRequest request;
    request.m_target = requestLine.at(1);
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QByteArray& line = lines.at(index);
        const qsizetype colon = line.indexOf(':');
        // Header names are compared without regard to case; the first Origin counts.
        if (colon > 0 && !request.m_origin && line.left(colon).trimmed().toLower() == "origin") {
            // "Origin:" without a value stores an empty array, which isOriginAllowed() accepts,
            // unlike a missing header.
            request.m_origin = line.mid(colon + 1).trimmed();
        }
    }
    return request;
}

bool UpgradeRequest::isOriginAllowed(const std::optional<QByteArray>& origin)
{
    return origin && (origin->isEmpty() || *origin == "file://" || *origin == "null");
}
