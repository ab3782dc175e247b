#pragma once

#include "devices/discovery/NetService.h"
#include "securechannel/certificates/CertificateManager.h"
#include "tests/support/lightsim/SimulatedLight.h"

#include <QString>

class LightRig;

// The secure side of the light tests: simulated lights whose server identity comes from the certificate authority
// the application itself uses (the one in the test's own data folder), or from a stranger's, and the services that
// lead a light object to their secure endpoints.
namespace SecureLights {

// The certificate folder of the Vantor Vell Rix, the one class that speaks the secure channel.
QString folderName();

// A simulated Vantor Vell Rix of the rig at the address. The rig's lights wait a minute on their clock for a reply:
// a reply slowed down by a busy machine is still a reply.
SimulatedLight& simulate(LightRig& rig, const QString& serialNumber, const QString& address);

// Starts the light's secure endpoint with a server identity issued by the authority in `dataFolder`; stops the
// test program when that fails.
void listen(SimulatedLight& light, const QString& dataFolder = CertificateManager::defaultDataFolder());

// The resolved "_vlb._tcp." service of the light's secure endpoint, announced as a Vantor Vell Rix (device type 214).
NetService service(const SimulatedLight& light, const QString& name);

} // namespace SecureLights
