/*
 * Holds the fixed table of light models and looks models up in it. makeTable() builds the rows,
 * all() keeps the one copy for the life of the program, and named() searches that copy by either
 * of two texts. A model is added by adding a row; the lookup needs no change.
 */
#include "tests/support/lightsim/SimulatedProduct.h"

namespace {

using Colour = SimulatedProduct::ColourModel;

// Rows name the members they set, in the order the struct declares them, as C++20 requires. A
// member left out keeps its default: a white light with no battery, remote, power info or scenes,
// and no LED indicators. The feature words and the matching flags are written separately and
// nothing here derives one from the other, so a row with "battery" must also set hasBattery, and
// likewise for "remote", "power-info", "scenes" and "led-indicator".
QList<SimulatedProduct> makeTable()
{
    const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
    // Turns a braced list of literals into a QStringList, in the order given, for the feature
    // words and the indicator keys.
    const auto words = [&text](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* word : list) {
            out.append(text(word));
        }
        return out;
    };
    // The features shared by every row. Adding words to it makes a new list and leaves this one as
    // it is: a row with common + words({"battery"}) has five features, the next row with plain
    // common has four again.
    const QStringList common = words({"lights", "settings", "identify", "firmware-update"});

    // Builds sit just above each class's capability thresholds so that every optional path of the class is live.
    return {
        {.name = text("Vantor"),
         .productClass = text("VantorDevice"),
         .deviceType = 53,
         .hardwareBoardType = 53,
         .firmwareVersion = text("1.0.3"),
         .firmwareBuildNumber = 195,
         .features = common,
         .ledCount = 80},
        {.name = text("Vantor Vell"),
         .productClass = text("VantorVellDevice"),
         .deviceType = 200,
         .hardwareBoardType = 200,
         .firmwareVersion = text("1.1.0"),
         .firmwareBuildNumber = 218,
         .features = common,
         .ledCount = 80},
        {.name = text("Vantor Kesh"),
         .productClass = text("VantorKeshDevice"),
         .deviceType = 202,
         .hardwareBoardType = 202,
         .firmwareVersion = text("1.0.6"),
         .firmwareBuildNumber = 200,
         .features = common + words({"battery"}),
         .ledCount = 40,
         .hasBattery = true},
        {.name = text("Vantor Rix"),
         .productClass = text("VantorRixDevice"),
         .deviceType = 205,
         .hardwareBoardType = 205,
         .firmwareVersion = text("1.2.1"),
         .firmwareBuildNumber = 195,
         .features = common + words({"remote"}),
         .ledCount = 160,
         .supportsRemote = true},
        {.name = text("Vantor Vell Rix"),
         .productClass = text("VantorVellRixDevice"),
         .deviceType = 214,
         .usbProductId = quint16{0x00BC},
         .hardwareBoardType = 214,
         .firmwareVersion = text("2.0.1"),
         .firmwareBuildNumber = 200,
         .features = common + words({"power-info", "led-indicator"}),
         .ledCount = 120,
         .hasPowerInfo = true,
         .ledIndicators = words({"wifi", "favourite1", "favourite2"})},
        {.name = text("Vantor Tavo"),
         .productClass = text("VantorTavoDevice"),
         .deviceType = 210,
         .usbProductId = quint16{0x00A0},
         .hardwareBoardType = 210,
         .firmwareVersion = text("1.3.0"),
         .firmwareBuildNumber = 213,
         .features = common + words({"remote", "power-info", "led-indicator"}),
         .ledCount = 36,
         .supportsRemote = true,
         .hasPowerInfo = true,
         .ledIndicators = words({"wifi"})},
        {.name = text("Halvo"),
         .productClass = text("HalvoDevice"),
         .deviceType = 201,
         .hardwareBoardType = 201,
         .firmwareVersion = text("1.0.9"),
         .firmwareBuildNumber = 212,
         .features = common,
         .ledCount = 72},
        {.name = text("Halvo Vell"),
         .productClass = text("HalvoVellDevice"),
         .deviceType = 204,
         .hardwareBoardType = 204,
         .firmwareVersion = text("1.0.4"),
         .firmwareBuildNumber = 208,
         .features = common + words({"battery"}),
         .ledCount = 48,
         .hasBattery = true},
        {.name = text("Strano"),
         .productClass = text("StranoDevice"),
         .deviceType = 57,
         .hardwareBoardType = 57,
         .firmwareVersion = text("1.4.2"),
         .firmwareBuildNumber = 230,
         .features = common + words({"scenes"}),
         .ledCount = 30,
         .colourModel = Colour::Colour,
         .supportsScenes = true},
        {.name = text("Strano Quen"),
         .productClass = text("StranoQuenDevice"),
         .deviceType = 206,
         .hardwareBoardType = 206,
         .firmwareVersion = text("1.0.2"),
         .firmwareBuildNumber = 155,
         .features = common + words({"scenes"}),
         .ledCount = 60,
         .colourModel = Colour::Colour,
         .supportsScenes = true,
         .playsScriptScenes = true},
        {.name = text("Oru Strano"),
         .productClass = text("OruStranoDevice"),
         .deviceType = 54,
         .hardwareBoardType = 54,
         .firmwareVersion = text("0.9.8"),
         .firmwareBuildNumber = 100,
         .features = common,
         .ledCount = 30,
         .colourModel = Colour::Colour},
    };
}

} // namespace

const QList<SimulatedProduct>& SimulatedProduct::all()
{
    // Built on the first call, and C++ guarantees that this happens once even when threads race.
    // Being local, it is also ready for callers that run during static initialisation elsewhere.
    // References into the table stay valid until the program ends.
    static const QList<SimulatedProduct> table = makeTable();
    return table;
}

std::optional<SimulatedProduct> SimulatedProduct::named(const QString& nameOrClass)
{
    for (const SimulatedProduct& product : all()) {
        // Compares whole texts with case: "Vantor" finds that model and not "Vantor Vell",
        // "VantorVellDevice" finds "Vantor Vell", and "vantor" finds nothing. The first matching
        // row wins, so a name or class used twice would hide the later row. The caller gets a
        // copy, which it can alter without touching the table.
        if (product.name == nameOrClass || product.productClass == nameOrClass) {
            return product;
        }
    }
    return std::nullopt;
}
