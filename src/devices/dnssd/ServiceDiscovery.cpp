/*
 * Defines the abstract interface's constructor and destructor, which add no logic.
 */
#include "devices/dnssd/ServiceDiscovery.h"

ServiceDiscovery::ServiceDiscovery(QObject* parent) : QObject(parent) {}

ServiceDiscovery::~ServiceDiscovery() = default;
