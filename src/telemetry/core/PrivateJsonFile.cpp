/*
 * Loads and stores one JSON object at a fixed path. A read goes through existence, opening, size,
 * syntax and type in that order, and the first step that fails ends it with a reason. A write
 * prepares the folder, fills a temporary file and puts it in place with the final commit.
 */
#include "telemetry/core/PrivateJsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The identity and record files hold a few short texts; anything this large was not written by us.
constexpr qint64 maximumFileSize = 1024 * 1024;

constexpr QFile::Permissions privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions privateFile = QFile::ReadOwner | QFile::WriteOwner;

// Gives false in every case, so that write() can report and leave in one statement; read() ignores
// the result and returns nothing itself.
bool fail(QString* error, const QString& reason)
{
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}

} // namespace

PrivateJsonFile::PrivateJsonFile(QString filePath) : m_filePath(std::move(filePath)) {}

std::optional<Json> PrivateJsonFile::read(QString* error) const
{
    QFile file(m_filePath);
    // A missing file is a normal state, not a failure, so the error text stays untouched.
    if (!file.exists()) {
        return Json::object();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("cannot open %1: %2").arg(m_filePath, file.errorString()));
        return std::nullopt;
    }
    // Asks for one byte past the limit: 1048576 bytes are accepted, while getting 1048577 proves
    // the file too large without loading the rest of it.
    const QByteArray bytes = file.read(maximumFileSize + 1);
    if (bytes.size() > maximumFileSize) {
        fail(error, QStringLiteral("%1 is larger than %2 bytes").arg(m_filePath, QString::number(maximumFileSize)));
        return std::nullopt;
    }
    QString reason;
    std::optional<Json> document = JsonCoding::parse(bytes, &reason);
    if (!document) {
        fail(error, QStringLiteral("%1 is not JSON: %2").arg(m_filePath, reason));
        return std::nullopt;
    }
    if (!document->is_object()) {
        fail(error, QStringLiteral("%1 holds no JSON object").arg(m_filePath));
        return std::nullopt;
    }
    return document;
}

bool PrivateJsonFile::write(const Json& object, QString* error) const
{
    const QString folder = QFileInfo(m_filePath).path();
    // mkpath() also succeeds for a folder that exists, so the permissions are set again on each
    // write.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, privateFolder)) {
        return fail(error, QStringLiteral("cannot make the private folder %1").arg(folder));
    }
    QSaveFile file(m_filePath);
    // Private before the first byte is written: QSaveFile gives the temporary file these permissions.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(privateFile)) {
        return fail(error, QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString()));
    }
    // The result needs no check here: QSaveFile remembers a failed write, and commit() then
    // returns false and leaves the old file in place.
    file.write(JsonCoding::dump(object));
    if (!file.commit()) {
        return fail(error, QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString()));
    }
    return true;
}
