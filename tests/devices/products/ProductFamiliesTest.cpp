/*
 * Checks how lights are sorted into product families. The first test has each row of the product
 * table make a light and compares the family predicates with a hand-kept table looked up by the
 * light's class name. The second feeds the same predicates objects that belong to no family. A new
 * product class needs an entry in that table and a higher expected class count.
 */
#include "tests/support/lightrig/LightRigFixtures.h"

#include "devices/manager/DeviceManager.h"
#include "devices/products/ProductFamilies.h"
#include "devices/products/ProductTable.h"

#include <QSet>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct Families {
    bool vantor = false;
    bool strano = false;
    // Narrower than strano: the one class that sets it, StranoQuenDevice, sets strano as well.
    bool stranoQuen = false;
};

// Every product class by name with the families it belongs to.
Families familiesOf(const QString& className)
{
    static const QHash<QString, Families> table = {
        {QStringLiteral("VantorDevice"), {.vantor = true}},
        {QStringLiteral("VantorRixDevice"), {.vantor = true}},
        {QStringLiteral("VantorVellRixDevice"), {.vantor = true}},
        {QStringLiteral("VantorVellDevice"), {.vantor = true}},
        {QStringLiteral("VantorKeshDevice"), {.vantor = true}},
        {QStringLiteral("HalvoDevice"), {.vantor = true}},
        {QStringLiteral("HalvoVellDevice"), {.vantor = true}},
        {QStringLiteral("VantorTavoDevice"), {.vantor = true}},
        {QStringLiteral("StranoDevice"), {.strano = true}},
        {QStringLiteral("OruStranoDevice"), {.strano = true}},
        {QStringLiteral("StranoQuenDevice"), {.strano = true, .stranoQuen = true}},
    };
    // The failure is not fatal. An unknown name goes on to value(), which returns a default
    // Families with every flag false, so the caller still compares against "no family".
    if (!table.contains(className)) {
        ADD_FAILURE() << "a product class the families do not know: " << className.toStdString();
    }
    return table.value(className);
}

class ProductFamiliesTest : public ManagerTestFixture {};

TEST_F(ProductFamiliesTest, EachProductClassBelongsToItsFamilies)
{
    DeviceManager manager(m_rig.services().services);
    // A set, so rows that make the same class count once. With unknown names failing in
    // familiesOf, 11 distinct names mean that all 11 table entries were met.
    QSet<QString> seen;
    for (const ProductTable::Row& row : ProductTable::rows()) {
        std::unique_ptr<LightDevice> light =
            row.make(manager, NetService(QStringLiteral("Light"), QStringLiteral("_vlb._tcp.")));
        // Must end the test here, as the next line dereferences the light.
        ASSERT_NE(light, nullptr);
        const QString className = light->productClassName();
        SCOPED_TRACE(className.toStdString());
        seen.insert(className);
        const Families expected = familiesOf(className);

        EXPECT_EQ(isAnyVantorDevice(*light), expected.vantor);
        // The pointer form hands back the very light it was given, or null outside the family.
        EXPECT_EQ(anyVantorDevice(light.get()), expected.vantor ? light.get() : nullptr);
        EXPECT_EQ(isAnyStranoDevice(*light), expected.strano);
        EXPECT_EQ(isAnyStranoQuenDevice(*light), expected.stranoQuen);
    }
    // Every product has a device type code.
    EXPECT_EQ(seen.size(), 11);
}

TEST_F(ProductFamiliesTest, OnlyAKeyOrRingLightIsAnsweredAsOne)
{
    QObject plain;
    EXPECT_EQ(anyVantorDevice(nullptr), nullptr);
    // An object that is no light at all must give null too.
    EXPECT_EQ(anyVantorDevice(&plain), nullptr);
    // A light of no product class belongs to no family.
    TestLight light(m_rig.management(), NetService(QStringLiteral("Light"), QStringLiteral("_vlb._tcp.")));
    EXPECT_EQ(anyVantorDevice(&light), nullptr);
    EXPECT_FALSE(isAnyVantorDevice(light));
    EXPECT_FALSE(isAnyStranoDevice(light));
    EXPECT_FALSE(isAnyStranoQuenDevice(light));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
