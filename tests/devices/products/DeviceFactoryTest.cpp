/*
 * Checks how a discovered network service is mapped to a light class. Each case builds a service
 * from TXT entries and asks the factory three things about it: the device type, the device object
 * and whether its model name is supported. A usable numeric code decides first, then the start of
 * the model name, and otherwise there is no light. A log capture around the three calls shows
 * which of them complain.
 */
#include "tests/support/lightrig/LightRigFixtures.h"

#include "devices/manager/DeviceManager.h"
#include "devices/products/DeviceFactory.h"
#include "devices/products/ProductTable.h"
#include "tests/support/LogCapture.h"

#include <optional>
#include <utility>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A resolved service whose TXT record holds the entries; no entries at all means no TXT data.
NetService service(const QList<std::pair<const char*, const char*>>& entries)
{
    NetService result(QStringLiteral("Light"), QStringLiteral("_vlb._tcp."));
    QByteArray record;
    for (const auto& [key, value] : entries) {
        const QByteArray entry = QByteArray(key) + '=' + QByteArray(value);
        // A TXT record is a run of entries, each led by its length in one byte: "dt=214" is
        // preceded by 6. An entry must therefore stay within 255 bytes.
        record.append(static_cast<char>(entry.size()));
        record.append(entry);
    }
    result.setTxtRecordData(record);
    return result;
}

class DeviceFactoryTest : public DeviceManagerFixture {};

TEST_F(DeviceFactoryTest, TheProductTableHasOneRowForEveryDeviceTypeCode)
{
    // Equal sizes together with a matching row for each type leave no room for a missing or
    // surplus row.
    ASSERT_EQ(ProductTable::rows().size(), allDeviceTypes.size());
    for (const DeviceType type : allDeviceTypes) {
        EXPECT_EQ(ProductTable::row(type).deviceType, type);
    }
    QStringList prefixes;
    for (const auto& row : ProductTable::modelNameRows()) {
        prefixes.append(row.prefix + QLatin1Char(':') + QLatin1String(row.product->traits->className));
    }
    // The comparison includes the order of the rows, so a new prefix has to be added here in its
    // place.
    EXPECT_EQ(prefixes,
              (QStringList{QStringLiteral("Vantor:VantorDevice"), QStringLiteral("Oru Strano:OruStranoDevice")}));
}

TEST_F(DeviceFactoryTest, AServiceGetsTheClassOfItsCodeElseOfItsModelNameElseNone)
{
    const QString notSupported = QStringLiteral("not supported");
    // A leading plus sign is accepted, while a blank, a trailing letter, an empty value or an
    // overflow makes the code unusable. 203 is a number but no known type, so "Vantor Vell"
    // decides through its prefix "Vantor". The legacy answer follows the model name even beside a
    // good code: 214 alone gives false, 214 with a name gives true. Prefixes are case-sensitive.
    const struct {
        const char* label;
        NetService service;
        std::optional<int> deviceType;
        const char* productClass; // empty: no light
        bool legacySupported;     // asked only for services without a usable code
        const char* logged;       // the line isLegacyServiceSupported writes, if any
    } cases[] = {
        {"code", service({{"dt", "214"}}), 214, "VantorVellRixDevice", false,
         "isLegacyServiceSupported(_:) device with name -- not supported"},
        {"code with plus sign", service({{"dt", "+214"}, {"md", "Vantor Vell Rix"}}), 214, "VantorVellRixDevice", true,
         ""},
        {"leading blank", service({{"dt", " 214"}}), std::nullopt, "", false, "device with name -- not supported"},
        {"trailing letter", service({{"dt", "214a"}}), std::nullopt, "", false, "device with name -- not supported"},
        {"empty code", service({{"dt", ""}}), std::nullopt, "", false, "device with name -- not supported"},
        {"overflow", service({{"dt", "99999999999999999999"}}), std::nullopt, "", false,
         "device with name -- not supported"},
        {"unknown code, model name", service({{"dt", "203"}, {"md", "Vantor Vell"}}), std::nullopt, "VantorDevice",
         true, ""},
        {"code 70", service({{"dt", "70"}}), 70, "StranoDevice", false, "device with name -- not supported"},
        {"code 57", service({{"dt", "57"}}), 57, "StranoDevice", false, "device with name -- not supported"},
        {"model name only", service({{"md", "Oru Strano Lumen 2"}}), std::nullopt, "OruStranoDevice", true, ""},
        {"model name in lower case", service({{"md", "oru strano lumen 2"}}), std::nullopt, "", false,
         "isLegacyServiceSupported(_:) device with name oru strano lumen 2 not supported"},
        {"no TXT data", service({}), std::nullopt, "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new capture for each case keeps the lines of earlier cases out of the counts.
        LogCapture capture;

        const std::optional<DeviceType> type = DeviceFactory::deviceType(c.service);
        const std::unique_ptr<LightDevice> device = DeviceFactory::device(c.service, m_rig.manager());
        const bool legacy = DeviceFactory::isLegacyServiceSupported(c.service);

        // The type is compared as a plain number, so that the table can hold the codes as they
        // stand in the TXT record.
        EXPECT_EQ(type.has_value() ? std::optional<int>(rawValue(*type)) : std::nullopt, c.deviceType);
        EXPECT_EQ(device != nullptr ? device->productClassName() : QString(), QLatin1String(c.productClass));
        EXPECT_EQ(legacy, c.legacySupported);
        const QString logged = QString::fromLatin1(c.logged);
        // The count spans all three calls. At most one such line is allowed, so the type and
        // device lookups must not add a complaint of their own.
        EXPECT_EQ(capture.count(notSupported), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty()) {
            EXPECT_EQ(capture.count(logged), 1);
        }
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
