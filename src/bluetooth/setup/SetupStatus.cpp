/*
 * Constructor and destructor are defined here because deleting the held CertificateManager needs
 * its complete type.
 */
#include "bluetooth/setup/SetupStatus.h"

#include "securechannel/certificates/CertificateManager.h"

SetupStatus::SetupStatus(const QUuid& peripheralIdentifier) : peripheralIdentifier(peripheralIdentifier) {}

SetupStatus::~SetupStatus() = default;
