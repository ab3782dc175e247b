#pragma once

#include <QList>
#include <QStringList>

// A report of the network state in the log, three lines in the category "userinterface", given once per request:
// at launch and when the last light has gone (the network may be why). The state comes from the system's network
// information (NetworkManager); while a report waits for the first state, further requests are ignored.
//
// Main thread only.
class NetworkStatusReport final {
public:
    NetworkStatusReport() = delete;

    enum class Status { satisfied, unsatisfied, requiresConnection, unknown };
    enum class Interface { wifi, cellular, wiredEthernet, other };

    // What the report says of the network.
    struct Path {
        Status status = Status::unknown;
        // The interfaces in use; those other than Wi-Fi, cellular and wired Ethernet are left out of the report.
        QList<Interface> interfaces;
        // A gateway, hence routes beyond the link, is available.
        bool hasGateway = false;
    };

    // "Currently connected via [...], <status>[, gateway with address available]", "Is connected to the network:
    // True|False" (Wi-Fi or wired Ethernet with a gateway) and "Is connected to the internet: True|False" (any
    // interface named in the first line).
    static QStringList lines(const Path& path);

    // Starts a report unless one is waiting.
    static void request();

private:
    static void log(const Path& path);
};
