#include "devices/products/ProductTable.h"

#include "devices/light/LightDevice.h"
#include "devices/products/OruStranoDevice.h"
#include "devices/products/StranoDevice.h"

#include <QtGlobal>

#include <algorithm>

namespace {

using Rule = CapabilityRule;

// The traits of each product. The type names are translated in the context of their class name.
const ProductTraits vantor{
    .className = "VantorDevice",
    .typeName = QT_TRANSLATE_NOOP("VantorDevice", "Vantor"),
    .firmwareFileName = QStringLiteral("Firmware_Vantor"),
    .family = ProductFamily::vantor,
    .namedByFamily = true,
    // Older builds cannot install the shipped image.
    .firstUpdatableBuild = 160,
    .supportsSetAccessoryInfo = Rule::always(189),
};

const ProductTraits vantorVell{
    .className = "VantorVellDevice",
    .typeName = QT_TRANSLATE_NOOP("VantorVellDevice", "Vantor Vell"),
    .firmwareFileName = QStringLiteral("Firmware_Vantor_Vell"),
    .family = ProductFamily::vantor,
    .supportsSetAccessoryInfo = Rule::always(),
};

const ProductTraits halvo{
    .className = "HalvoDevice",
    .typeName = QT_TRANSLATE_NOOP("HalvoDevice", "Halvo"),
    .firmwareFileName = QStringLiteral("Firmware_Halvo"),
    .family = ProductFamily::vantor,
    .supportsSetAccessoryInfo = Rule::always(),
};

const ProductTraits vantorKesh{
    .className = "VantorKeshDevice",
    .typeName = QT_TRANSLATE_NOOP("VantorKeshDevice", "Vantor Kesh"),
    .firmwareFileName = QStringLiteral("Firmware_Vantor_Kesh"),
    .family = ProductFamily::vantor,
    .hasBattery = true,
    .supportsSetAccessoryInfo = Rule::always(),
};

const ProductTraits halvoVell{
    .className = "HalvoVellDevice",
    .typeName = QT_TRANSLATE_NOOP("HalvoVellDevice", "Halvo Vell"),
    .firmwareFileName = QStringLiteral("Firmware_Halvo_Vell"),
    .family = ProductFamily::vantor,
    .hasBattery = true,
    .supportsSetAccessoryInfo = Rule::always(),
};

const ProductTraits vantorRix{
    .className = "VantorRixDevice",
    .typeName = QT_TRANSLATE_NOOP("VantorRixDevice", "Vantor Rix"),
    .firmwareFileName = QStringLiteral("Firmware_Vantor_Rix"),
    .family = ProductFamily::vantor,
    .supportsSetAccessoryInfo = Rule::always(),
    // Pairing with a remote arrived with build 189.
    .supportsRemoteControl = Rule::always(189),
};

// USB product 0x00A0. Builds below 211 need the shipped firmware urgently.
const ProductTraits vantorTavo{
    .className = "VantorTavoDevice",
    .typeName = QT_TRANSLATE_NOOP("VantorTavoDevice", "Vantor Tavo"),
    .firmwareFileName = QStringLiteral("Firmware_Vantor_Tavo"),
    .family = ProductFamily::vantor,
    .criticalFirmwareBuildNumber = 211,
    .powerSupplyLimitsBrightness = true,
    .supportsSetAccessoryInfo = Rule::always(),
    .supportsRemoteControl = Rule::always(),
    // The Wi-Fi LED indicator is a setting only on the network.
    .supportsWifiLEDSetting = Rule::networkOnly(213),
};

// USB product 0x00BC. On the network it speaks the secure WebSocket channel and pushes its changes there; attached by
// USB it is given longer per reply, takes smaller pieces without any resend (a failed piece ends the update), has no
// Wi-Fi indicator, and pushes its changes as USB reports.
const ProductTraits vantorVellRix{
    .className = "VantorVellRixDevice",
    .typeName = QT_TRANSLATE_NOOP("VantorVellRixDevice", "Vantor Vell Rix"),
    .firmwareFileName = QStringLiteral("Firmware_Vantor_Vell_Rix"),
    .family = ProductFamily::vantor,
    .firmwareUpdateChunkSize = 8192,
    .usbFirmwareUploadRetryCount = 0,
    .usbResponseTimeout = std::chrono::duration<double>(16.0),
    .supportsProperPowerMode = true,
    .certificatesDirectoryName = QStringLiteral("pki_Vantor_Vell_Rix"),
    .supportsFavourite1LEDSetting = true,
    .supportsFavourite2LEDSetting = true,
    .powerSupplyLimitsBrightness = true,
    .supportsWebSockets = Rule::networkOnly(),
    .supportsUSBReports = Rule::usbOnly(145),
    .supportsSetAccessoryInfo = Rule::always(),
    .supportsWifiLEDSetting = Rule::networkOnly(),
};

// An ambient light (its controls are linked only to other ambient lights) that reports no colour temperature.
const ProductTraits strano{
    .className = "StranoDevice",
    .typeName = QT_TRANSLATE_NOOP("StranoDevice", "Strano"),
    .firmwareFileName = QStringLiteral("Firmware_Strano"),
    .family = ProductFamily::strano,
    .namedByFamily = true,
    .isAmbientLight = true,
    .ignoreTemperature = true,
    .supportsScenes = Rule::always(229),
    .supportsSetAccessoryInfo = Rule::always(),
};

// It always plays scenes, rendered by the scene scripts, and from build 150 on switches them fast enough that no
// will-upload-scene report is needed.
const ProductTraits stranoQuen{
    .className = "StranoQuenDevice",
    .typeName = QT_TRANSLATE_NOOP("StranoQuenDevice", "Strano Quen"),
    .firmwareFileName = QStringLiteral("Firmware_Strano_Quen"),
    .family = ProductFamily::stranoQuen,
    .namedByFamily = true,
    .isAmbientLight = true,
    .useJavascriptScenes = true,
    .ignoreTemperature = true,
    .supportsScenes = Rule::always(),
    .fastSwitchesJavascriptScenes = Rule::always(150),
    .supportsSetAccessoryInfo = Rule::always(),
};

// Another brand's strip that speaks the Strano API: no scenes, no firmware from us.
const ProductTraits oruStrano{
    .className = "OruStranoDevice",
    .typeName = QT_TRANSLATE_NOOP("OruStranoDevice", "Oru Strano"),
    .family = ProductFamily::strano,
    .namedByFamily = true,
    .receivesFirmware = false,
    .isAmbientLight = true,
    .ignoreTemperature = true,
    .supportsSetAccessoryInfo = Rule::always(),
};

using Class = ProductTable::ProductClass;

} // namespace

std::unique_ptr<LightDevice> ProductTable::Row::make(DeviceManagement& manager, const NetService& service) const
{
    switch (productClass) {
    case Class::strano:
        return std::make_unique<StranoDevice>(manager, service, *traits);
    case Class::oruStrano:
        return std::make_unique<OruStranoDevice>(manager, service, *traits);
    case Class::light:
        break;
    }
    return std::make_unique<LightDevice>(manager, service, *traits);
}

std::unique_ptr<LightDevice> ProductTable::Row::makeUSB(DeviceManagement& manager,
                                                        std::shared_ptr<USBDevice> device) const
{
    switch (productClass) {
    case Class::strano:
        return std::make_unique<StranoDevice>(manager, std::move(device), *traits);
    case Class::oruStrano:
        return std::make_unique<OruStranoDevice>(manager, std::move(device), *traits);
    case Class::light:
        break;
    }
    return std::make_unique<LightDevice>(manager, std::move(device), *traits);
}

const std::vector<ProductTable::Row>& ProductTable::rows()
{
    static const std::vector<Row> table = {
        {DeviceType::Code53, &vantor, Class::light},      {DeviceType::Code54, &oruStrano, Class::oruStrano},
        {DeviceType::Code57, &strano, Class::strano},     {DeviceType::Code200, &vantorVell, Class::light},
        {DeviceType::Code201, &halvo, Class::light},      {DeviceType::Code202, &vantorKesh, Class::light},
        {DeviceType::Code70, &strano, Class::strano},     {DeviceType::Code204, &halvoVell, Class::light},
        {DeviceType::Code205, &vantorRix, Class::light},  {DeviceType::Code206, &stranoQuen, Class::strano},
        {DeviceType::Code210, &vantorTavo, Class::light}, {DeviceType::Code214, &vantorVellRix, Class::light},
    };
    return table;
}

const ProductTable::Row& ProductTable::row(DeviceType deviceType)
{
    const auto& table = rows();
    const auto found =
        std::find_if(table.begin(), table.end(), [deviceType](const Row& r) { return r.deviceType == deviceType; });
    if (found == table.end()) {
        qFatal("product table has no row for device type %d", rawValue(deviceType));
    }
    return *found;
}

const std::vector<ProductTable::ModelNameRow>& ProductTable::modelNameRows()
{
    static const std::vector<ModelNameRow> table = {
        {QLatin1String("Vantor"), &row(DeviceType::Code53)},
        {QLatin1String("Oru Strano"), &row(DeviceType::Code54)},
    };
    return table;
}

std::optional<ProductTable::ModelNameRow> ProductTable::modelNameRow(const QString& modelName)
{
    for (const ModelNameRow& candidate : modelNameRows()) {
        if (modelName.startsWith(candidate.prefix, Qt::CaseSensitive)) {
            return candidate;
        }
    }
    return std::nullopt;
}
