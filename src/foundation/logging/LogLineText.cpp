/*
 * Turns a message into one log line by shortening it first and escaping control characters
 * afterwards. The limit therefore counts characters of the message, and the escapes may make the
 * line longer.
 */
#include "foundation/logging/LogLineText.h"

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

void appendEscaped(QString& line, char16_t c)
{
    switch (c) {
    case u'\n':
        line += QLatin1String("\\n");
        return;
    case u'\r':
        line += QLatin1String("\\r");
        return;
    case u'\t':
        line += QLatin1String("\\t");
        return;
    default:
        break;
    }
    if (c <= 0xff) {
        line += QStringLiteral("\\x%1").arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0'));
    } else {
        line += QStringLiteral("\\u%1").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0'));
    }
}

} // namespace

QString LogLineText::of(const QString& message)
{
    const QString kept = shortened(message, maximumLength);
    const bool clean = std::none_of(kept.cbegin(), kept.cend(), [](QChar c) { return isControl(c.unicode()); });
    // Without control characters the text is returned directly, with no second string built.
    if (clean) {
        return kept;
    }
    QString line;
    line.reserve(kept.size() + 16);
    for (const QChar c : kept) {
        if (isControl(c.unicode())) {
            appendEscaped(line, c.unicode());
        } else {
            line += c;
        }
    }
    return line;
}

QString LogLineText::shortened(const QString& text, qsizetype length)
{
    if (text.size() <= length) {
        return text;
    }
    // Never cut a surrogate pair in two.
    qsizetype cut = length;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    // Lengths are UTF-16 units: with 12 units, a limit of 10 and a pair starting at index 9, 9 are
    // kept and 3 reported.
    return text.left(cut) + QStringLiteral("... (%1 more characters)").arg(text.size() - cut);
}
