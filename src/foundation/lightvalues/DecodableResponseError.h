#pragma once

#include <QString>

// The error of scene parameters that do not validate, shaped like the platform error objects that the log and the
// request layer print: domain "com.trandel.ld.json", the case's position as its code and a translated description
// naming the rejected key.
class DecodableResponseError final {
public:
    enum class Code { InvalidSceneParameters = 0, InvalidJSSceneParameters = 1 };

    static DecodableResponseError invalidSceneParameters(const QString& key);
    static DecodableResponseError invalidJSSceneParameters(const QString& key);

    static QString domain();

    Code code() const { return m_code; }
    const QString& key() const { return m_key; }

    // "Could not validate scene parameters (invalid key scene)." and its JavaScript counterpart.
    QString localizedDescription() const;
    // The form an error object takes in a log line: domain, code and description.
    QString description() const;

    bool operator==(const DecodableResponseError& other) const = default;

private:
    DecodableResponseError(Code code, QString key);

    Code m_code;
    QString m_key;
};
