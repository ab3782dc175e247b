#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Bytes that carry a secret (the Wi-Fi password, the light's private key) on their way to a light: move-only and
// overwritten with zeros when wiped or destroyed, so the secret does not stay behind in freed memory. The bytes are
// only lent out as a view, which keeps the buffer unshared and the wipe complete. Room is reserved up front, so
// appending never moves the bytes and leaves an unwiped copy behind.
class SecretBytes final {
public:
    SecretBytes() = default;
    explicit SecretBytes(qsizetype capacity);
    // The text's UTF-8 bytes, encoded straight into the secret's own buffer.
    static SecretBytes utf8(QStringView text);

    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    // Appending beyond the reserved room is a programming error: it would leave a copy of the secret behind.
    void append(QByteArrayView bytes);
    void append(char byte);

    QByteArrayView view() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }

    void wipe();

private:
    QByteArray m_bytes;
};

// Overwrites the text's characters with zeros and empties it. A text whose buffer is shared with another QString
// (or is a literal) gets a private copy first, so only this holder's characters are wiped; the other holder keeps
// its own and wipes it itself.
void wipeText(QString& text);
