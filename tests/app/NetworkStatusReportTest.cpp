/*
 * Checks the three report lines made from a network path, which consists of a status, a list of
 * interfaces and a gateway flag. The first line names the interfaces and puts the status into
 * words, with a note on the gateway if there is one; the other two say True or False for the
 * network and for the internet.
 */
#include "app/NetworkStatusReport.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Status = NetworkStatusReport::Status;
using Interface = NetworkStatusReport::Interface;

TEST(NetworkStatusReportTest, NamesTheInterfacesStatusAndGatewayInThreeLines)
{
    // The two last lines follow different rules. Cellular alone gives False for the network and
    // True for the internet, and so does Wi-Fi with cellular while a connection is still required.
    // An interface of another kind gives False for both, although its status is satisfied.
    const struct {
        const char* name;
        // The empty braces of the last row leave the path at its defaults, which are reported as
        // an unknown status.
        NetworkStatusReport::Path path;
        QStringList lines;
    } cases[] = {
        {"wired with a gateway",
         {Status::satisfied, {Interface::wiredEthernet}, true},
         {QStringLiteral("Currently connected via [Ethernet], connection is satisfied, gateway with address available"),
          QStringLiteral("Is connected to the network: True"), QStringLiteral("Is connected to the internet: True")}},
        {"Wi-Fi and cellular without a gateway",
         {Status::requiresConnection, {Interface::wifi, Interface::cellular}, false},
         {QStringLiteral("Currently connected via [WiFi, Cellular], connection does not have a usable route"),
          QStringLiteral("Is connected to the network: False"), QStringLiteral("Is connected to the internet: True")}},
        {"cellular with a gateway",
         {Status::satisfied, {Interface::cellular}, true},
         {QStringLiteral("Currently connected via [Cellular], connection is satisfied, gateway with address available"),
          QStringLiteral("Is connected to the network: False"), QStringLiteral("Is connected to the internet: True")}},
        {"only an interface the report leaves out",
         {Status::satisfied, {Interface::other}, false},
         {QStringLiteral("Currently connected via [], connection is satisfied"),
          QStringLiteral("Is connected to the network: False"), QStringLiteral("Is connected to the internet: False")}},
        {"disconnected",
         {Status::unsatisfied, {}, false},
         {QStringLiteral("Currently connected via [], connection is not available"),
          QStringLiteral("Is connected to the network: False"), QStringLiteral("Is connected to the internet: False")}},
        {"unknown",
         {},
         {QStringLiteral("Currently connected via [], connection is not available (unknown status)"),
          QStringLiteral("Is connected to the network: False"), QStringLiteral("Is connected to the internet: False")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are compared whole, so a missing, extra or misplaced line fails too.
        EXPECT_EQ(NetworkStatusReport::lines(c.path), c.lines);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
