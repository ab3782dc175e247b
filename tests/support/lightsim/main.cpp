// lumidock-lightsim: runs one simulated light until interrupted, for trying the application against a light by hand.

#include "tests/support/lightsim/SimulatedLight.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// Quotes each name because the names contain spaces, then joins them. Both the help text and the
// unknown product message use the result, so the two list the same table.
QString productNames()
{
    QStringList names;
    for (const SimulatedProduct& product : SimulatedProduct::all()) {
        names.append(QStringLiteral("\"%1\"").arg(product.name));
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves one simulated light's HTTP API on a loopback address."));
    parser.addHelpOption();
    const QCommandLineOption addressOption(QStringLiteral("address"), QStringLiteral("Loopback address to listen on."),
                                           QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("9123"));
    const QCommandLineOption productOption(QStringLiteral("product"),
                                           QStringLiteral("Product to simulate: %1.").arg(productNames()),
                                           QStringLiteral("name"), QStringLiteral("Vantor Vell"));
    parser.addOptions({addressOption, portOption, productOption});
    parser.process(application);

    // Text that does not parse as an address leaves this null, and a null address is not loopback,
    // so both mistakes end here with exit code 2.
    const QHostAddress address(parser.value(addressOption));
    if (!address.isLoopback()) {
        err << "lumidock-lightsim: " << parser.value(addressOption) << " is not a loopback address\n";
        return 2;
    }
    bool portValid = false;
    // toUInt refuses signs and letters but accepts 65536, so the upper bound needs its own test
    // before the value is narrowed to 16 bits. 0 passes and leaves the choice to the system.
    const uint port = parser.value(portOption).toUInt(&portValid);
    if (!portValid || port > 65535) {
        err << "lumidock-lightsim: " << parser.value(portOption) << " is not a port\n";
        return 2;
    }
    const std::optional<SimulatedProduct> product = SimulatedProduct::named(parser.value(productOption));
    if (!product) {
        err << "lumidock-lightsim: unknown product; choose one of " << productNames() << "\n";
        return 2;
    }
    // One light per address, so the address makes the serial number unique among the lights a developer runs.
    const QString serial = QStringLiteral("SIM%1-%2").arg(product->deviceType).arg(address.toIPv4Address() & 0xFF);

    SimulatedLight light(*product, serial);
    if (!light.listen(address, static_cast<quint16>(port))) {
        err << "lumidock-lightsim: cannot listen on " << address.toString() << ":" << port << ": "
            << light.errorString() << "\n";
        // Exit code 1 marks a failure to listen; 2 marks a bad argument.
        return 1;
    }
    // Prints the light's own URL rather than the options, since with port 0 the real port is known
    // only once it listens. Qt::endl flushes, so the line shows at once.
    out << product->name << " (dt " << product->deviceType << ", serial " << serial << ") at "
        << light.baseUrl().toString() << Qt::endl;
    // The query is stored without its question mark, which is put back here. The captured stream
    // is declared before the light and so outlives this connection.
    QObject::connect(&light, &SimulatedLight::requestReceived, &light, [&out](const RecordedRequest& request) {
        out << request.number << " " << request.method << " " << request.path
            << (request.query.isEmpty() ? QString() : QStringLiteral("?") + request.query) << " " << request.body.size()
            << " bytes" << Qt::endl;
    });
    // Reads the build from the light's current document, after the restart; -1 stands for a
    // document without that integer.
    QObject::connect(&light, &SimulatedLight::restarted, &light, [&out, &light] {
        const Json info = light.state(LightDocument::AccessoryInfo);
        out << "restarted with firmware build " << JsonCoding::integer(info, "firmwareBuildNumber").value_or(-1)
            << Qt::endl;
    });
    return QCoreApplication::exec();
}
