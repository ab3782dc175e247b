#pragma once

#include "tests/support/lightsim/HttpMessages.h"

#include <QByteArrayView>

// A strict parser for one HTTP/1.1 request at the front of a connection's buffer. It accepts only what a well-formed
// client sends (CRLF line ends, a token method, an origin-form target, HTTP/1.0 or 1.1, a Host header on 1.1, bodies
// framed by one Content-Length) and caps every size, so that the simulated light answers malformed or oversized
// input with an error status instead of guessing. Chunked bodies are refused: the application never sends them.
class HttpRequestParser final {
public:
    static constexpr qsizetype maximumHeadSize = 16 * 1024;
    static constexpr int maximumHeaderCount = 64;
    static constexpr qsizetype maximumBodySize = 1024 * 1024;

    enum class Outcome { NeedMore, Complete, Invalid };

    struct Result final {
        Outcome outcome = Outcome::NeedMore;
        HttpRequest request;    // when complete
        qsizetype consumed = 0; // bytes of the buffer the complete request took
        int errorStatus = 0;    // when invalid: the status to answer with before closing
        QString error;          // when invalid: why
    };

    static Result parse(QByteArrayView buffer);
};
