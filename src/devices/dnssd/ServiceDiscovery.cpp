#include "ServiceDiscovery.h"

ServiceDiscovery::ServiceDiscovery(QObject* parent) : QObject(parent) {}

ServiceDiscovery::~ServiceDiscovery() = default;
