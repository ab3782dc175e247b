#pragma once

#include <QByteArray>
#include <QString>

class NetService;

// How log lines show a DNS-SD service: its full name ("Light 2._vlb._tcp.local"), and once resolved its host and
// port.
QString serviceDescription(const NetService& service);

// How log lines show a TXT record in its wire form: each string in quotes ("dt=210" "md=Vantor"), bytes that are
// not printable text as \xNN, so that a light's bad record is readable and cannot break the log line; "Empty" for
// no record.
QString txtRecordDescription(const QByteArray& txtRecordData);
