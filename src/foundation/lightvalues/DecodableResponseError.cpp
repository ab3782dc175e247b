/*
 * Builds an error from a code and the rejected key through two named factories and renders it as
 * text. description() puts a frame with domain and number around localizedDescription(). The
 * message is translated at each call and not stored, so it follows the translators installed at
 * that moment.
 */
#include "foundation/lightvalues/DecodableResponseError.h"

#include <QCoreApplication>

#include <utility>

DecodableResponseError::DecodableResponseError(Code code, QString key) : m_code(code), m_key(std::move(key)) {}

DecodableResponseError DecodableResponseError::invalidSceneParameters(const QString& key)
{
    return DecodableResponseError(Code::InvalidSceneParameters, key);
}

DecodableResponseError DecodableResponseError::invalidJSSceneParameters(const QString& key)
{
    return DecodableResponseError(Code::InvalidJSSceneParameters, key);
}

QString DecodableResponseError::domain()
{
    return QStringLiteral("com.trandel.ld.json");
}

QString DecodableResponseError::localizedDescription() const
{
    switch (m_code) {
    case Code::InvalidSceneParameters:
        return QCoreApplication::translate("DecodableResponseError",
                                           "Could not validate scene parameters (invalid key %1).")
            .arg(m_key);
    case Code::InvalidJSSceneParameters:
        // Leaving the switch lets the final return serve this case and gives the function a result
        // on every path.
        break;
    }
    return QCoreApplication::translate("DecodableResponseError",
                                       "Could not validate JavaScript scene parameters (invalid key %1).")
        .arg(m_key);
}

QString DecodableResponseError::description() const
{
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"")
        .arg(domain())
        .arg(static_cast<int>(m_code))
        .arg(localizedDescription());
}
