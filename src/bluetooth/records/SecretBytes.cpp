#include "bluetooth/records/SecretBytes.h"

#include <cstring>
#include <utility>

SecretBytes::SecretBytes(qsizetype capacity)
{
    m_bytes.reserve(capacity);
}

SecretBytes SecretBytes::utf8(QStringView text)
{
    SecretBytes secret;
    // toUtf8() returns a fresh buffer of its own; taking it over copies nothing.
    secret.m_bytes = text.toUtf8();
    return secret;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : m_bytes(std::exchange(other.m_bytes, QByteArray())) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        wipe();
        m_bytes = std::exchange(other.m_bytes, QByteArray());
    }
    return *this;
}

SecretBytes::~SecretBytes()
{
    wipe();
}

void SecretBytes::append(QByteArrayView bytes)
{
    if (m_bytes.size() + bytes.size() > m_bytes.capacity()) {
        qFatal("SecretBytes: append beyond the reserved room would copy the secret");
    }
    m_bytes.append(bytes);
}

void SecretBytes::append(char byte)
{
    append(QByteArrayView(&byte, 1));
}

void SecretBytes::wipe()
{
    if (!m_bytes.isEmpty()) {
        // explicit_bzero, unlike memset, is not dropped by the optimiser for a buffer that is freed right after.
        explicit_bzero(m_bytes.data(), static_cast<std::size_t>(m_bytes.size()));
    }
    m_bytes.clear();
}

void wipeText(QString& text)
{
    if (!text.isEmpty()) {
        explicit_bzero(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    text.clear();
}
