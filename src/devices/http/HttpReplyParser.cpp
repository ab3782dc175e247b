/*
 * Turns the bytes of one HTTP/1.x reply, in pieces of whatever size, into a status code, header
 * fields and a bounded, inflated body. Head lines and chunked bodies are collected in m_buffer and
 * worked off by step(), one stage at a time; a body with a known length, or one that ends with the
 * connection, goes from feed() straight to m_body. m_status starts the work and stops it: once it
 * leaves needMore, further input changes only m_overran. The caller feeds what arrives, calls
 * finish() when the connection ends, and reads the results once the status is complete.
 */
#include "devices/http/HttpReplyParser.h"

#include "foundation/requests/ZlibInflate.h"

#include <algorithm>
#include <utility>

namespace {

// A chunk-size line is a hexadecimal number and perhaps an extension; anything longer is not one.
constexpr qsizetype maximumChunkLineSize = 256;

// Digits alone are accepted, so a sign, a blank or an empty text gives nothing. "407" builds up as
// 4, 40, 407.
std::optional<qint64> decimal(const QByteArray& text)
{
    // Eighteen digits reach at most 999999999999999999, which a qint64 holds, so the sum below
    // cannot overflow.
    if (text.isEmpty() || text.size() > 18) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

HttpReplyParser::Status HttpReplyParser::feed(QByteArrayView data)
{
    if (m_status != Status::needMore || data.isEmpty()) {
        // Bytes after a complete reply belong to no request, so they rule out using the connection
        // again.
        m_overran = m_overran || (m_status == Status::complete && !data.isEmpty());
        return m_status;
    }
    // HttpExchange sends a request again only while this is unset, so it must be set at the first
    // byte, even if that byte turns out malformed.
    m_started = true;
    if (m_stage == Stage::lengthBody || m_stage == Stage::untilClose) {
        // The usual case of a body: straight to it, without going through the buffer.
        const qsizetype taken = m_stage == Stage::lengthBody ? std::min<qint64>(m_remaining, data.size()) : data.size();
        if (appendBody(data.first(taken)) != Status::needMore) {
            return m_status;
        }
        m_remaining -= taken;
        if (m_stage == Stage::lengthBody && m_remaining == 0) {
            // With 10 bytes left and 12 arriving, 10 are taken and the other 2 mark the reply as
            // overrun.
            m_overran = taken < data.size();
            return complete();
        }
        return m_status;
    }
    m_buffer.append(data.data(), data.size());
    return step();
}

// The connection's end completes a body without an announced length; in every other unfinished
// stage it means that something is missing. Whatever is still readable must be fed before this
// call.
HttpReplyParser::Status HttpReplyParser::finish()
{
    if (m_status != Status::needMore) {
        return m_status;
    }
    if (m_stage == Stage::untilClose) {
        // The connection is used up by ending the body, so leavesConnectionOpen() must answer no.
        m_overran = true;
        return complete();
    }
    return fail(Failure::malformed);
}

bool HttpReplyParser::leavesConnectionOpen() const
{
    if (m_status != Status::complete || m_overran) {
        return false;
    }
    const QList<QByteArray> options = headerValue("Connection").value_or(QByteArray()).toLower().split(',');
    const auto asks = [&options](const QByteArray& option) {
        return std::any_of(options.cbegin(), options.cend(),
                           [&option](const QByteArray& given) { return given.trimmed() == option; });
    };
    // An HTTP/1.0 reply closes the connection unless it asks for keep-alive; a later minor version
    // keeps it open unless it asks for close.
    return m_minorVersion == '0' ? asks("keep-alive") : !asks("close");
}

QString HttpReplyParser::failureText() const
{
    if (!m_failure) {
        return {};
    }
    switch (*m_failure) {
    case Failure::malformed:
        return QStringLiteral("the reply is not well-formed HTTP or ended early");
    case Failure::headTooLarge:
        return QStringLiteral("the reply's head is longer than %1 bytes or has more than %2 fields")
            .arg(maximumHeadSize)
            .arg(maximumHeaderCount);
    case Failure::bodyTooLarge:
        return QStringLiteral("the reply is larger than %1 bytes").arg(maximumBodySize);
    case Failure::notInflatable:
        return QStringLiteral("the reply's compressed body does not inflate");
    }
    return {};
}

// Field names match in any letter case. Of repeated fields the first counts, so a trailer never
// overrides a field of the head.
std::optional<QByteArray> HttpReplyParser::headerValue(const QByteArray& name) const
{
    for (const auto& [field, value] : m_headerFields) {
        if (field.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

// Returns the failed status so that callers can pass it straight on. The partial body is dropped,
// so none of it can be read as an answer.
HttpReplyParser::Status HttpReplyParser::fail(Failure failure)
{
    m_failure = failure;
    m_status = Status::failed;
    m_buffer.clear();
    m_body.clear();
    return m_status;
}

HttpReplyParser::Status HttpReplyParser::complete()
{
    m_stage = Stage::done;
    // Bytes still buffered here came after the end of the reply.
    m_overran = m_overran || !m_buffer.isEmpty();
    m_buffer.clear();
    const QByteArray encoding = headerValue("Content-Encoding").value_or(QByteArray()).trimmed().toLower();
    if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate") {
        // The bound applies to the inflated size too: a small compressed body may not grow past
        // it.
        ZlibInflate::Result inflated = ZlibInflate::inflated(m_body, maximumBodySize);
        if (!inflated.data) {
            return fail(inflated.failure == ZlibInflate::Failure::tooLarge ? Failure::bodyTooLarge
                                                                           : Failure::notInflatable);
        }
        m_body = std::move(*inflated.data);
    }
    m_status = Status::complete;
    return m_status;
}

// Takes one line off the buffer, without its line ending. Nothing comes back in two cases, an
// incomplete line or a line past its limit; the second also sets m_status to failed, so callers
// return m_status rather than needMore.
std::optional<QByteArray> HttpReplyParser::takeLine()
{
    const qsizetype end = m_buffer.indexOf('\n');
    const bool inHead = m_stage == Stage::statusLine || m_stage == Stage::headers || m_stage == Stage::trailers;
    const qsizetype limit = inHead ? maximumHeadSize - m_headSize : maximumChunkLineSize;
    if (end < 0 || end + 1 > limit) {
        // An unfinished line fails as soon as it outgrows the limit, so a sender that never ends
        // its line cannot fill the buffer.
        if (end >= 0 || m_buffer.size() > limit) {
            fail(inHead ? Failure::headTooLarge : Failure::malformed);
        }
        return std::nullopt;
    }
    QByteArray line = m_buffer.first(end);
    m_buffer.remove(0, end + 1);
    if (inHead) {
        // Counted over all head lines, trailers and interim replies included, so together they
        // share one bound.
        m_headSize += end + 1;
    }
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

HttpReplyParser::Status HttpReplyParser::parseStatusLine(const QByteArray& line)
{
    // "HTTP/1.1 200 OK": the version, a blank, three digits, and a reason phrase that may be missing.
    if (!line.startsWith("HTTP/1.") || line.size() < 12 || line.at(8) != ' ' ||
        (line.size() > 12 && line.at(12) != ' ')) {
        return fail(Failure::malformed);
    }
    const std::optional<qint64> code = decimal(line.mid(9, 3));
    if (!code || *code < 100) {
        return fail(Failure::malformed);
    }
    m_statusCode = static_cast<int>(*code);
    m_minorVersion = line.at(7);
    m_stage = Stage::headers;
    return m_status;
}

HttpReplyParser::Status HttpReplyParser::parseHeader(const QByteArray& line)
{
    const qsizetype colon = line.indexOf(':');
    // A field folded onto the next line starts with white space; it is obsolete and refused.
    if (colon <= 0 || line.front() == ' ' || line.front() == '\t') {
        return fail(Failure::malformed);
    }
    if (m_headerFields.size() >= maximumHeaderCount) {
        return fail(Failure::headTooLarge);
    }
    m_headerFields.append({line.first(colon), line.mid(colon + 1).trimmed()});
    return m_status;
}

HttpReplyParser::Status HttpReplyParser::startBody()
{
    // Runs at the blank line after the header fields and decides how the body's end is found. The
    // order of the checks matters: replies without a body come first, then chunked, which wins
    // over a Content-Length, and last the end of the connection.
    if (m_statusCode < 200) {
        // An interim reply; the real one follows.
        m_headerFields.clear();
        m_stage = Stage::statusLine;
        return m_status;
    }
    // These replies end with their head, even when a Content-Length announces a body; waiting for
    // one would last until the deadline.
    if (m_headRequest || m_statusCode == 204 || m_statusCode == 304) {
        return complete();
    }
    if (headerValue("Transfer-Encoding").value_or(QByteArray()).toLower().contains("chunked")) {
        m_stage = Stage::chunkSize;
        return m_status;
    }
    if (const std::optional<QByteArray> length = headerValue("Content-Length")) {
        const std::optional<qint64> size = decimal(length->trimmed());
        if (!size) {
            return fail(Failure::malformed);
        }
        // An announced length past the bound ends the reply before its body is read at all.
        if (*size > maximumBodySize) {
            return fail(Failure::bodyTooLarge);
        }
        if (*size == 0) {
            return complete();
        }
        m_remaining = *size;
        m_stage = Stage::lengthBody;
    } else {
        m_stage = Stage::untilClose;
    }
    // What arrived with the head belongs to the body.
    const QByteArray rest = std::exchange(m_buffer, QByteArray());
    return feed(rest);
}

HttpReplyParser::Status HttpReplyParser::appendBody(QByteArrayView data)
{
    if (m_body.size() + data.size() > maximumBodySize) {
        return fail(Failure::bodyTooLarge);
    }
    m_body.append(data.data(), data.size());
    return m_status;
}

// Goes on until the buffer holds no full line or no data, or the status changes. The results of
// the parse calls are not looked at, because the loop condition reads m_status anew.
HttpReplyParser::Status HttpReplyParser::step()
{
    while (m_status == Status::needMore) {
        switch (m_stage) {
        case Stage::statusLine:
        case Stage::headers:
        case Stage::trailers: {
            const std::optional<QByteArray> line = takeLine();
            if (!line) {
                return m_status;
            }
            if (m_stage == Stage::statusLine) {
                parseStatusLine(*line);
            } else if (!line->isEmpty()) {
                parseHeader(*line);
            } else if (m_stage == Stage::trailers) {
                complete();
            } else {
                startBody();
            }
            break;
        }
        case Stage::chunkSize: {
            const std::optional<QByteArray> line = takeLine();
            if (!line) {
                return m_status;
            }
            bool ok = false;
            const qsizetype extension = line->indexOf(';');
            const QByteArray digits = (extension < 0 ? *line : line->first(extension)).trimmed();
            // Eight hexadecimal digits at most keep the size far within a qint64. "1A;x=1" gives
            // "1A", which is 26; an empty or longer number leaves ok false, and a minus sign is
            // caught by the check for a negative size.
            const qint64 size = digits.size() <= 8 ? digits.toLongLong(&ok, 16) : 0;
            if (!ok || size < 0) {
                return fail(Failure::malformed);
            }
            // Judged from the announced size, before any of the chunk's data is awaited.
            // Subtracting keeps the comparison free of overflow.
            if (size > maximumBodySize - m_body.size()) {
                return fail(Failure::bodyTooLarge);
            }
            m_remaining = size;
            // A chunk of size 0 ends the body; trailer fields may follow up to a blank line.
            m_stage = size == 0 ? Stage::trailers : Stage::chunkData;
            break;
        }
        case Stage::chunkData: {
            if (m_buffer.isEmpty()) {
                return m_status;
            }
            const qsizetype taken = std::min<qint64>(m_remaining, m_buffer.size());
            if (appendBody(QByteArrayView(m_buffer).first(taken)) != Status::needMore) {
                return m_status;
            }
            m_buffer.remove(0, taken);
            m_remaining -= taken;
            if (m_remaining == 0) {
                m_stage = Stage::chunkDataEnd;
            }
            break;
        }
        case Stage::chunkDataEnd: {
            const std::optional<QByteArray> line = takeLine();
            if (!line) {
                return m_status;
            }
            // The line end after the data must come exactly where the size said; a chunk longer
            // than announced leaves text here.
            if (!line->isEmpty()) {
                return fail(Failure::malformed);
            }
            m_stage = Stage::chunkSize;
            break;
        }
        // feed() handles these body stages itself, and startBody() has already passed on what was
        // buffered, so nothing is left to do here.
        case Stage::lengthBody:
        case Stage::untilClose:
        case Stage::done:
            return m_status;
        }
    }
    return m_status;
}
