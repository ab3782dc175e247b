/*
 * Runs the openssl command line for the certificate tests and turns its output into values they
 * can compare. Calls to the tool go through run(), which waits for the process and reports an exit
 * code with the merged output. layout() filters an asn1parse listing down to "TYPE :value" lines,
 * and leafSubjectAndKeyLayout() supplies expected lines in that same form.
 */
#include "tests/securechannel/certificates/OpenSslTool.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace OpenSslTool {

Outcome run(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // Also false when openssl could not be started, so a missing tool ends in the same -1 outcome
    // as one that hangs.
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(1000);
        return {-1, QStringLiteral("openssl did not finish")};
    }
    // After a crash the exit code means nothing, so -1 replaces it.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

QString writeFile(const QString& folder, const QString& name, const QString& text)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8() + '\n') < 0) {
        qFatal("could not write a test file");
    }
    return path;
}

QStringList layout(const QString& pemPath)
{
    // A listing line ending in "prim: OBJECT            :countryName" becomes "OBJECT
    // :countryName".
    static const QRegularExpression line(
        QStringLiteral(R"(prim:\s+(OBJECT|BOOLEAN|PRINTABLESTRING|UTF8STRING)\s+:(.*)$)"));
    QStringList lines;
    const Outcome parsed = run({QStringLiteral("asn1parse"), QStringLiteral("-in"), pemPath});
    for (const QString& text : parsed.output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text.trimmed());
        if (match.hasMatch()) {
            lines << match.captured(1) + QStringLiteral(" :") + match.captured(2).trimmed();
        }
    }
    return lines;
}

QStringList leafSubjectAndKeyLayout(const QString& commonName)
{
    return {QStringLiteral("OBJECT :countryName"),         QStringLiteral("PRINTABLESTRING :DE"),
            QStringLiteral("OBJECT :stateOrProvinceName"), QStringLiteral("PRINTABLESTRING :0"),
            QStringLiteral("OBJECT :localityName"),        QStringLiteral("PRINTABLESTRING :0"),
            QStringLiteral("OBJECT :organizationName"),    QStringLiteral("UTF8STRING :Velbrin"),
            QStringLiteral("OBJECT :commonName"),          QStringLiteral("UTF8STRING :") + commonName,
            QStringLiteral("OBJECT :id-ecPublicKey"),      QStringLiteral("OBJECT :prime256v1")};
}

} // namespace OpenSslTool
