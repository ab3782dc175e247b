#pragma once

#include <QByteArray>
#include <QString>

// A file that goes with a captured message: its bytes, the name it is shown under and its media type ("text/plain").
class TrackingAttachment final {
public:
    TrackingAttachment(QByteArray data, QString filename, QString contentType)
        : m_data(std::move(data)), m_filename(std::move(filename)), m_contentType(std::move(contentType))
    {
    }

    const QByteArray& data() const { return m_data; }
    const QString& filename() const { return m_filename; }
    const QString& contentType() const { return m_contentType; }

private:
    QByteArray m_data;
    QString m_filename;
    QString m_contentType;
};
