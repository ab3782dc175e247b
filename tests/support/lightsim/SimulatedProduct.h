#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One light model the simulated light can play: what it announces about itself and which optional documents and
// sections its API has. The table holds one model of each product class the application knows, with a firmware
// build at which every capability of that class is switched on.
struct SimulatedProduct final {
    enum class ColourModel { White, Colour };

    QString name;         // type name, also the product name in the accessory info and the "md" TXT value
    QString productClass; // the light device class the application should build for it
    int deviceType = 0;   // the "dt" code
    std::optional<quint16> usbProductId =
        std::nullopt; // set for the models that are also attached by USB (vendor 0x0FD9)
    int hardwareBoardType = 0;
    QString firmwareVersion;
    int firmwareBuildNumber = 0;
    QStringList features;
    int ledCount = 0;
    ColourModel colourModel = ColourModel::White;
    bool supportsScenes = false;
    bool playsScriptScenes = false; // takes the effect descriptions of the program's scene scripts
    bool hasBattery = false;
    bool supportsRemote = false;    // pairs with a remote: "bt-info", the pairing path and the settings' remote section
    bool hasPowerInfo = false;      // reports its power supply's mode and brightness limit
    QStringList ledIndicators = {}; // the keys of "ledIndicator" in its settings

    static const QList<SimulatedProduct>& all();

    // The product whose name or product class equals the text, or none.
    static std::optional<SimulatedProduct> named(const QString& nameOrClass);
};
