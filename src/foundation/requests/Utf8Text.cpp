/*
 * Decodes UTF-8 strictly, giving nothing on any error.
 */
#include "foundation/requests/Utf8Text.h"

#include <QStringDecoder>

std::optional<QString> utf8Text(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it back for
    // another call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}
