#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The openssl command line as an outside checker of what the certificate code produces.
namespace OpenSslTool {

struct Outcome {
    int exitCode = -1;
    QString output; // standard output and standard error together
};

// Runs openssl with the arguments; gives up after 15 seconds.
Outcome run(const QStringList& arguments);

// Writes the text to a new file in the folder and returns its path.
QString writeFile(const QString& folder, const QString& name, const QString& text);

// The structure lines of `openssl asn1parse` for a PEM file that matter for a layout check: object identifiers,
// booleans and the string values, each as "TYPE :value" (for example "PRINTABLESTRING :DE").
QStringList layout(const QString& pemPath);

// The layout() lines of the subject and public key that every leaf and its signing request carry.
QStringList leafSubjectAndKeyLayout(const QString& commonName);

} // namespace OpenSslTool
