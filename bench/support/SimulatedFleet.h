#pragma once

#include "tests/support/lightsim/SimulatedLight.h"

#include <QStringList>

#include <memory>
#include <vector>

class DeviceManager;

// Simulated lights of the products, in this order, each listening on 127.0.0.1 and handed to the manager as its
// "_vlb._tcp." browser hands over a resolved service, then made reachable, which starts its initialisation. Light i
// has the serial number "SN<i>". A light that cannot listen or that the factory makes nothing for ends the benchmark.
std::vector<std::unique_ptr<SimulatedLight>> addSimulatedLights(DeviceManager& manager, const QStringList& products);
// As many lights of the one product.
std::vector<std::unique_ptr<SimulatedLight>> addSimulatedLights(DeviceManager& manager, int count,
                                                                const QString& product = QStringLiteral("Halvo"));

// Runs the event loop until the manager lists the number of lights, none of them still initialising; false when
// that did not happen within the wait's bound.
bool waitUntilListed(const DeviceManager& manager, int count);
