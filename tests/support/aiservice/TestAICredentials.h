#pragma once

#include "scenes/ai/AICredentialsFile.h"
#include "tests/support/PasswordSealing.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

// Writes the AI palette service's credentials file into the data folder as the program expects it: the plaintext
// sealed with the password, readable by the user alone. False when the file cannot be written.
inline bool writeTestAICredentials(const QString& dataFolder, const QByteArray& plaintext, const QByteArray& password)
{
    const QString path = QDir(dataFolder).filePath(AICredentialsFile::fileName());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(sealWithPassword(plaintext, password)) < 0) {
        return false;
    }
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), 0600) == 0;
}
