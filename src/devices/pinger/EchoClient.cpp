/*
 * Out-of-line constructor and destructor of the abstract echo client interface.
 */
#include "devices/pinger/EchoClient.h"

EchoClient::EchoClient(QObject* parent) : QObject(parent) {}

EchoClient::~EchoClient() = default;
