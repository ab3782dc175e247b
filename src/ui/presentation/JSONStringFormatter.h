#pragma once

#include <QString>
#include <QValidator>
#include <QVariant>

#include <optional>

// For text fields whose text ends up as a string inside JSON sent to a light. Texts pass unchanged both ways; while
// the user types, an edit that would put a control or format character (Unicode categories Cc and Cf: tab, line feed,
// zero-width joiner and the like) anywhere into the field is refused and logged (where and how long, never the text),
// and the field keeps its text.
// Quotes and backslashes are fine: escaping them is the JSON encoder's business. Main thread, as text editing is.
class JSONStringFormatter final : public QValidator {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JSONStringFormatter)

public:
    explicit JSONStringFormatter(QObject* parent = nullptr);

    // The text a value shows as: a text as it is, nothing for anything else.
    static std::optional<QString> stringFor(const QVariant& value);
    // The value a text stands for: the text itself.
    static QString objectValue(const QString& text) { return text; }

    // The position (UTF-16 index) of the first control or format character, or none.
    static std::optional<qsizetype> firstControlCharacter(const QString& text);

    // Acceptable, or Invalid (logged) for a text with a control or format character. Never changes the text.
    State validate(QString& input, int& position) const override;
};
