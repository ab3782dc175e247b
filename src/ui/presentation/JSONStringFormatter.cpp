#include "ui/presentation/JSONStringFormatter.h"

#include "foundation/logging/Logger.h"

namespace {

bool isControlOrFormat(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

} // namespace

JSONStringFormatter::JSONStringFormatter(QObject* parent) : QValidator(parent) {}

std::optional<QString> JSONStringFormatter::stringFor(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<qsizetype> JSONStringFormatter::firstControlCharacter(const QString& text)
{
    for (qsizetype index = 0; index < text.size(); ++index) {
        char32_t codePoint = text[index].unicode();
        // Format characters also live beyond the basic plane (the language tags from U+E0001).
        if (text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[index], text[index + 1]);
        }
        if (isControlOrFormat(codePoint)) {
            return index;
        }
        if (codePoint > 0xFFFF) {
            ++index;
        }
    }
    return std::nullopt;
}

QValidator::State JSONStringFormatter::validate(QString& input, int& /*position*/) const
{
    const std::optional<qsizetype> found = firstControlCharacter(input);
    if (!found) {
        return Acceptable;
    }
    // The text stays out of the log: the field may hold a name or a secret the user is typing.
    LD_LOG(Default, General,
           QStringLiteral("wrong character entered in string of length %1 at %2")
               .arg(QString::number(input.size()), QString::number(*found)));
    return Invalid;
}
