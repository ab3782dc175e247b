#pragma once

#include <QByteArray>

#include <optional>

// Inflates the compressed bodies that travel to and from lights, within a bound, so a small body can never grow into
// an unbounded one.
class ZlibInflate final {
public:
    ZlibInflate() = delete;

    enum class Failure { notInflatable, tooLarge };

    struct Result {
        std::optional<QByteArray> data;
        std::optional<Failure> failure;
    };

    // A zlib or gzip stream, or failing that raw deflate data (sent by some servers under the name "deflate"),
    // inflated to at most `bound` bytes; a failure when it is not one complete stream or grows past the bound.
    static Result inflated(const QByteArray& data, qsizetype bound);
};
