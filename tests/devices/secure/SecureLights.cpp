/*
 * Prepares a simulated light for tests of the secure connection and describes it as a network
 * service. A test makes the light with simulate(), starts its endpoint with listen() and then asks
 * for service(), which reads the port from the secure endpoint and so has to come last.
 */
#include "tests/devices/secure/SecureLights.h"

#include "tests/support/lightrig/LightRig.h"
#include "tests/support/lightsim/SecureLightCredentials.h"
#include "tests/support/lightsim/SecureLightEndpoint.h"

namespace SecureLights {

QString folderName()
{
    return QStringLiteral("pki_Vantor_Vell_Rix");
}

SimulatedLight& simulate(LightRig& rig, const QString& serialNumber, const QString& address)
{
    rig.setDefault(QStringLiteral("httpRequestTimeout"), 60.0);
    return rig.simulate(QStringLiteral("Vantor Vell Rix"), serialNumber, address);
}

void listen(SimulatedLight& light, const QString& dataFolder)
{
    QString error;
    const std::optional<SecureLightCredentials> credentials =
        SecureLightCredentials::issue(folderName(), dataFolder, &error);
    // qFatal ends the program, so the credentials can be dereferenced below without another check.
    if (!credentials) {
        qFatal("no server identity for the simulated light: %s", qPrintable(error));
    }
    if (!light.listenSecure(light.address(), *credentials)) {
        qFatal("the simulated light cannot listen securely: %s", qPrintable(light.secureEndpoint()->errorString()));
    }
}

NetService service(const SimulatedLight& light, const QString& name)
{
    NetService service(name, QStringLiteral("_vlb._tcp."), QStringLiteral("local."));
    service.setHostName(light.address().toString());
    service.setPort(static_cast<int>(light.secureEndpoint()->url().port()));
    service.setAddresses({light.address()});
    const QByteArray entries[] = {QByteArrayLiteral("dt=214"), QByteArrayLiteral("md=Vantor Vell Rix"),
                                  "id=" + light.serialNumber().toUtf8()};
    // A DNS TXT record puts a length byte before each entry: "dt=214" is stored as 6 and then its
    // six characters. The single byte limits an entry to 255 bytes.
    QByteArray txtRecord;
    for (const QByteArray& entry : entries) {
        txtRecord.append(static_cast<char>(entry.size()));
        txtRecord.append(entry);
    }
    service.setTxtRecordData(txtRecord);
    return service;
}

} // namespace SecureLights
