#pragma once

#include <QString>

// The form in which a message is written as one log line. Messages carry text from lights, peers and files: a line
// break or another control character in it could forge further lines, and a whole document in it could fill the
// disk. So control characters (C0, DEL and C1, plus the Unicode line and paragraph separators) are written as
// escapes ("\n", "\r", "\t", "\\xNN", "\\uNNNN") and a line is cut after maximumLength characters, its end saying how
// many were left out.
class LogLineText final {
public:
    LogLineText() = delete;

    static constexpr qsizetype maximumLength = 4096;

    static QString of(const QString& message);
    // The text cut after the given number of characters, with a note of how many were left out; for callers that
    // put outside text into a message.
    static QString shortened(const QString& text, qsizetype length);
};
