/*
 * Turns the bytes at the front of a connection's buffer into a request, an error status or a call
 * for more bytes. Nothing is kept between calls: while bytes are missing, the caller holds on to
 * its buffer, adds to it and calls again, and parsing starts over from the first byte. The head is
 * checked in full before the body is waited for, so a bad head is refused without its body. On
 * success the result also tells how many bytes to drop; what follows them is left unread.
 */
#include "tests/support/lightsim/HttpRequestParser.h"

#include <QByteArrayList>

namespace {

constexpr QByteArrayView lineEnd = "\r\n";
constexpr QByteArrayView headEnd = "\r\n\r\n";

HttpRequestParser::Result invalid(int status, const char* why)
{
    HttpRequestParser::Result result;
    result.outcome = HttpRequestParser::Outcome::Invalid;
    result.errorStatus = status;
    result.error = QString::fromUtf8(why);
    return result;
}

// RFC 9110 token characters.
bool isToken(QByteArrayView text)
{
    // The loop alone would let an empty text pass as a token.
    if (text.isEmpty()) {
        return false;
    }
    for (const char c : text) {
        const bool alphaNumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphaNumeric && QByteArrayView("!#$%&'*+-.^_`|~").indexOf(c) < 0) {
            return false;
        }
    }
    return true;
}

bool hasControlCharacters(QByteArrayView text)
{
    for (const char c : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // count as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

std::optional<qsizetype> parseContentLength(QByteArrayView text)
{
    // Twelve digits fit a 64-bit qsizetype, so the sum below cannot overflow. Leading zeros count
    // towards the twelve.
    if (text.isEmpty() || text.size() > 12) {
        return std::nullopt;
    }
    qsizetype value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// Compares whole list items without letter case: "keep-alive, Close" holds "close", "closed" does
// not.
bool headerHasToken(const QByteArray& value, QByteArrayView token)
{
    const QByteArrayList parts = value.split(',');
    for (const QByteArray& part : parts) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

HttpRequestParser::Result HttpRequestParser::parse(QByteArrayView buffer)
{
    // The blank line has to end within the first 16384 bytes. A longer buffer is fine as long as
    // its head does, since the rest may be body.
    const qsizetype headLength = buffer.first(qMin(buffer.size(), maximumHeadSize)).indexOf(headEnd);
    if (headLength < 0) {
        if (buffer.size() >= maximumHeadSize) {
            return invalid(431, "request head too large");
        }
        return {};
    }

    const QByteArrayView head = buffer.first(headLength);
    const qsizetype requestLineLength = head.indexOf(lineEnd) < 0 ? head.size() : head.indexOf(lineEnd);
    const QByteArrayView requestLine = head.first(requestLineLength);

    // Request line: method SP target SP version, single spaces, nothing else.
    const QByteArrayList parts = requestLine.toByteArray().split(' ');
    // A doubled space yields an empty extra part and is refused here as well.
    if (parts.size() != 3) {
        return invalid(400, "malformed request line");
    }
    HttpRequest request;
    request.method = parts[0];
    const QByteArray& target = parts[1];
    request.version = parts[2];
    if (!isToken(request.method)) {
        return invalid(400, "malformed method");
    }
    if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0") {
        return invalid(505, "unsupported HTTP version");
    }
    if (!target.startsWith('/') || target.contains('#') || hasControlCharacters(target)) {
        return invalid(400, "malformed request target");
    }
    const qsizetype queryStart = target.indexOf('?');
    request.path = QString::fromLatin1(target.left(queryStart < 0 ? target.size() : queryStart));
    request.query = queryStart < 0 ? QString() : QString::fromLatin1(target.mid(queryStart + 1));

    // Header lines; folded continuation lines are obsolete and refused.
    std::optional<qsizetype> contentLength;
    qsizetype position = requestLineLength + lineEnd.size();
    while (position < head.size()) {
        qsizetype end = head.indexOf(lineEnd, position);
        // The last header line has no line end of its own, because the head stops before the blank
        // line.
        if (end < 0) {
            end = head.size();
        }
        const QByteArrayView line = head.sliced(position, end - position);
        position = end + lineEnd.size();
        const qsizetype colon = line.indexOf(':');
        // A space is no token character, so this refuses both continuation lines and "Host : x".
        if (colon <= 0 || !isToken(line.first(colon))) {
            return invalid(400, "malformed header line");
        }
        const QByteArray name = line.first(colon).toByteArray();
        const QByteArray value = line.sliced(colon + 1).toByteArray().trimmed();
        if (hasControlCharacters(value)) {
            return invalid(400, "control character in header value");
        }
        // Checked before appending: the 64th field is taken, the 65th refused.
        if (request.headers.size() == maximumHeaderCount) {
            return invalid(431, "too many header fields");
        }
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            return invalid(501, "transfer codings are not supported");
        }
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            const std::optional<qsizetype> length = parseContentLength(value);
            // A repeated Content-Length is accepted only with the same number, as differing ones
            // would leave the body's end ambiguous.
            if (!length || (contentLength && *contentLength != *length)) {
                return invalid(400, "malformed Content-Length");
            }
            contentLength = length;
        }
        request.headers.append({name, value});
    }

    const bool http11 = request.version == "HTTP/1.1";
    if (http11 && request.header("Host").isEmpty()) {
        return invalid(400, "missing Host header");
    }
    const QByteArray connection = request.header("Connection");
    // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless asked to stay open.
    request.keepAlive = http11 ? !headerHasToken(connection, "close") : headerHasToken(connection, "keep-alive");

    const qsizetype bodyLength = contentLength.value_or(0);
    // Judged by the announced length, so that an oversized body is refused before it is buffered.
    if (bodyLength > maximumBodySize) {
        return invalid(413, "request body too large");
    }
    const qsizetype bodyStart = headLength + headEnd.size();
    if (buffer.size() - bodyStart < bodyLength) {
        return {};
    }
    request.body = buffer.sliced(bodyStart, bodyLength).toByteArray();

    Result result;
    result.outcome = Outcome::Complete;
    result.request = std::move(request);
    // "GET / HTTP/1.1", "Host: a" and the blank line: the head has 14 + 2 + 7 = 23 bytes, the body
    // starts at 27, and 27 bytes are consumed.
    result.consumed = bodyStart + bodyLength;
    return result;
}
