#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Reads one HTTP/1.1 reply as it arrives, within bounds, without a socket. A light's replies are small documents;
// whatever else arrives (a flood of header lines, an endless or oversized body, a compressed body that inflates past
// the bound) ends the reply as failed as soon as a bound is crossed, before more of it is kept.
//
// The head (status line and header fields) is at most maximumHeadSize bytes and maximumHeaderCount fields; the body,
// framed by Content-Length, by chunks or by the end of the connection, and then inflated when its Content-Encoding is
// "gzip" or "deflate", is at most maximumBodySize bytes at every stage. Interim (1xx) replies are skipped.
class HttpReplyParser final {
public:
    static constexpr qsizetype maximumHeadSize = 16 * 1024;
    static constexpr int maximumHeaderCount = 64;
    static constexpr qsizetype maximumBodySize = 1024 * 1024;

    enum class Status { needMore, complete, failed };
    enum class Failure { malformed, headTooLarge, bodyTooLarge, notInflatable };

    // Whether the reply to a HEAD request is read (it has no body whatever its head says).
    explicit HttpReplyParser(bool headRequest = false) : m_headRequest(headRequest) {}

    // Takes the next bytes of the connection.
    Status feed(QByteArrayView data);
    // The connection ended: a body read until the end is complete now, anything else unfinished failed.
    Status finish();

    Status status() const { return m_status; }
    std::optional<Failure> failure() const { return m_failure; }
    // Why the reply failed, for the log.
    QString failureText() const;
    // Whether any byte of the reply arrived.
    bool started() const { return m_started; }

    // Once complete.
    int statusCode() const { return m_statusCode; }
    const QList<QPair<QByteArray, QByteArray>>& headerFields() const { return m_headerFields; }
    std::optional<QByteArray> headerValue(const QByteArray& name) const;
    const QByteArray& body() const { return m_body; }
    // Whether the connection may carry the next request after this reply: it is complete, ended where its framing
    // said without a byte more, was not framed by the end of the connection, and the light did not ask to close
    // (HTTP/1.1 keeps a connection unless "Connection: close"; HTTP/1.0 closes it unless "Connection: keep-alive").
    bool leavesConnectionOpen() const;

private:
    enum class Stage {
        statusLine,
        headers,
        lengthBody,
        chunkSize,
        chunkData,
        chunkDataEnd,
        trailers,
        untilClose,
        done
    };

    Status fail(Failure failure);
    Status complete();
    // One CRLF-ended line from the buffer; nothing while it has not arrived whole.
    std::optional<QByteArray> takeLine();
    Status parseStatusLine(const QByteArray& line);
    Status parseHeader(const QByteArray& line);
    // The head has ended: decides how the body is framed.
    Status startBody();
    Status appendBody(QByteArrayView data);
    Status step();

    bool m_headRequest;
    Status m_status = Status::needMore;
    std::optional<Failure> m_failure;
    Stage m_stage = Stage::statusLine;
    bool m_started = false;
    // The "1" of "HTTP/1.1"; the minor version of the last status line.
    char m_minorVersion = '1';
    // Bytes arrived past the end of the reply (or the reply was framed by the end of the connection).
    bool m_overran = false;
    QByteArray m_buffer;
    qsizetype m_headSize = 0;
    int m_statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> m_headerFields;
    qint64 m_remaining = 0;
    QByteArray m_body;
};
