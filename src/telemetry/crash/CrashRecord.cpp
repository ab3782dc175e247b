/*
 * Turns the text of a crash record into a fatal SentryEvent, or into a reason for refusing it.
 * toEvent checks the size and the version line, then walks the lines in order, splitting each into
 * a key and a value; parsedNumber, shortText and isBuildId check the values. Results gather in
 * local variables, so a refusal midway hands no partial event to the caller. The exception is
 * completed only after an end line and a signal have been seen, with signalName giving its type.
 */
#include "telemetry/crash/CrashRecord.h"

#include <QFileInfo>
#include <QList>
#include <QStringDecoder>

#include <csignal>

namespace {

// Reads hexadecimal after "0x" and decimal otherwise, so "0x1f" and "31" both give 31. Empty text,
// a bare "0x" and values beyond 64 bits give nothing, which lets callers tell a failure from a
// real zero.
std::optional<quint64> parsedNumber(const QByteArray& text)
{
    bool ok = false;
    const quint64 value = text.startsWith("0x") ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// A release or user as the handler wrote it: UTF-8 text of at most 256 bytes, without control characters.
std::optional<QString> shortText(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > 256) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result becomes a QString, so hasError below must come
    // after this line. Stateless makes a sequence cut off at the end count as an error.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || std::any_of(text.cbegin(), text.cend(), [](QChar character) {
            return character.category() == QChar::Other_Control;
        })) {
        return std::nullopt;
    }
    return text;
}

bool isBuildId(const QByteArray& text)
{
    return text.size() <= 128 && std::all_of(text.cbegin(), text.cend(),
                                             [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

QString CrashRecord::signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return QStringLiteral("SIGSEGV");
    case SIGBUS:
        return QStringLiteral("SIGBUS");
    case SIGILL:
        return QStringLiteral("SIGILL");
    case SIGFPE:
        return QStringLiteral("SIGFPE");
    case SIGABRT:
        return QStringLiteral("SIGABRT");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

std::optional<SentryEvent> CrashRecord::toEvent(const QByteArray& record, QString* error)
{
    // Needs a non-null error; a successful run leaves that string as it was.
    const auto refuse = [error](const QString& reason) -> std::optional<SentryEvent> {
        *error = reason;
        return std::nullopt;
    };
    if (record.size() > maximumRecordBytes) {
        return refuse(QStringLiteral("the record is larger than any the handler writes"));
    }
    QList<QByteArray> lines = record.split('\n');
    if (lines.value(0) != "lumidock-crash 1") {
        return refuse(QStringLiteral("the record has no version line"));
    }
    std::optional<int> signal;
    quint64 address = 0;
    qint64 seconds = 0;
    bool ended = false;
    SentryException exception;
    SentryEvent event;
    for (qsizetype index = 1; index < lines.size() && !ended; ++index) {
        const QByteArray& line = lines[index];
        // Only the first blank divides the line, so "user A B" has the value "A B" and a bare
        // "end" is all key. A repeated signal, address, time, release or user replaces the earlier
        // one, while frames and modules add up.
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = space < 0 ? line : line.left(space);
        const QByteArray value = space < 0 ? QByteArray() : line.mid(space + 1);
        if (key == "end") {
            ended = true;
        } else if (key == "signal") {
            const std::optional<quint64> parsed = parsedNumber(value);
            if (!parsed || *parsed == 0 || *parsed > 64) {
                return refuse(QStringLiteral("the record's signal is not one"));
            }
            signal = int(*parsed);
        } else if (key == "address") {
            // An unreadable address does not refuse the record; it is reported as 0x0.
            address = parsedNumber(value).value_or(0);
        } else if (key == "release" || key == "user") {
            const std::optional<QString> text = shortText(value);
            if (!text) {
                return refuse(QStringLiteral("the record's %1 is malformed").arg(QString::fromLatin1(key)));
            }
            if (key == "release") {
                event.release = *text;
            } else {
                event.userId = *text;
            }
        } else if (key == "time") {
            seconds = qint64(std::min<quint64>(parsedNumber(value).value_or(0), quint64(1) << 40));
        } else if (key == "frame") {
            const std::optional<quint64> frame = parsedNumber(value);
            // Checked before appending: the 128th frame is still taken, the 129th refuses the
            // record.
            if (!frame || exception.frames.size() >= maximumFrames) {
                return refuse(QStringLiteral("the record's frames are malformed"));
            }
            exception.frames.append(*frame);
        } else if (key == "module") {
            // module <start> <size> <build id or -> <path, which may hold blanks>
            const QList<QByteArray> fields = value.split(' ');
            const std::optional<quint64> start = parsedNumber(fields.value(0));
            const std::optional<quint64> size = parsedNumber(fields.value(1));
            const QByteArray buildId = fields.value(2);
            if (fields.size() < 4 || !start || !size || event.debugImages.size() >= maximumModules ||
                (buildId != "-" && !isBuildId(buildId))) {
                return refuse(QStringLiteral("the record's modules are malformed"));
            }
            // The file's name is what symbolication needs beside the build id; its folder may name the user.
            const QByteArray path = value.mid(fields[0].size() + fields[1].size() + fields[2].size() + 3);
            event.debugImages.append({QFileInfo(QString::fromUtf8(path)).fileName(), *start, *size,
                                      buildId == "-" ? QString() : QString::fromLatin1(buildId)});
        } else if (!line.isEmpty()) {
            return refuse(QStringLiteral("the record has an unknown line"));
        }
    }
    if (!ended || !signal) {
        return refuse(QStringLiteral("the record is incomplete"));
    }
    exception.type = signalName(*signal);
    exception.value = QStringLiteral("Fatal signal %1 at 0x%2").arg(exception.type).arg(address, 0, 16);
    exception.mechanism = QStringLiteral("signalhandler");
    exception.handled = false;
    exception.signal = signal;
    event.level = ErrorLevel::fatal;
    event.exception = exception;
    // The client's breadcrumbs belong to the present run, not to the one that crashed.
    event.takesScopeBreadcrumbs = false;
    // A missing or unreadable time leaves seconds at 0, the clock's epoch, which
    // SentryClient::withScope takes as unset and replaces with the current time.
    event.timestamp = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
    return event;
}
