#pragma once

#include "tests/support/lightsim/SimulatedLight.h"

#include <memory>
#include <vector>

class DeviceManager;

// Simulated lights of the product, each listening on 127.0.0.1 and handed to the manager as its "_vlb._tcp." browser
// hands over a resolved service, then made reachable, which starts its initialisation. A light that cannot listen
// or that the factory makes nothing for ends the benchmark.
std::vector<std::unique_ptr<SimulatedLight>> addSimulatedLights(DeviceManager& manager, int count,
                                                                const QString& product = QStringLiteral("Halvo"));
