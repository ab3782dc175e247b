/*
 * Maps each name to one shared transformer and answers lookups from that table. The first lookup
 * builds it; later ones only read it, and since nothing changes it afterwards they need no lock.
 * The table owns the instances, and a caller receives a plain pointer with no share in that
 * ownership.
 */
#include "foundation/transformers/ValueTransformerRegistry.h"

#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/ColorTemperatureValueTransformer.h"
#include "foundation/transformers/DurationValueTransformer.h"
#include "foundation/transformers/HiddenDevicesValueTransformer.h"
#include "foundation/transformers/HueValueTransformer.h"
#include "foundation/transformers/MiredToKelvinValueTransformer.h"
#include "foundation/transformers/PowerOnBehaviorValueTransformer.h"
#include "foundation/transformers/PowerOnBehaviorVisibilityTransformer.h"
#include "foundation/transformers/RoundedMiredToKelvinValueTransformer.h"
#include "foundation/transformers/SaturationValueTransformer.h"

#include <QHash>

#include <memory>

namespace {

using Table = QHash<QString, std::shared_ptr<const ValueTransformer>>;

// The names are keys compared letter for letter, including case, so changing one here makes
// lookups under the old text return nullptr. A new transformer needs its own entry to be found,
// under a name not yet used, because a repeated key keeps just one of its values.
Table makeTable()
{
    return {
        {QStringLiteral("ALDBrightnessValueTransformer"), std::make_shared<BrightnessValueTransformer>()},
        {QStringLiteral("ALDSaturationValueTransformer"), std::make_shared<SaturationValueTransformer>()},
        {QStringLiteral("ALDHueValueTransformer"), std::make_shared<HueValueTransformer>()},
        {QStringLiteral("ALDColorTemperatureValueTransformer"), std::make_shared<ColorTemperatureValueTransformer>()},
        {QStringLiteral("ALDPMiredToKelvinValueTransformer"), std::make_shared<MiredToKelvinValueTransformer>()},
        {QStringLiteral("ALDPRoundedMiredToKelvinValueTransformer"),
         std::make_shared<RoundedMiredToKelvinValueTransformer>()},
        {QStringLiteral("ALDDurationValueTransformer"), std::make_shared<DurationValueTransformer>()},
        {QStringLiteral("ALDPowerOnBehaviorValueTransformer"), std::make_shared<PowerOnBehaviorValueTransformer>()},
        {QStringLiteral("ALDPowerOnBehaviorVisibilityTransformer"),
         std::make_shared<PowerOnBehaviorVisibilityTransformer>()},
        {QStringLiteral("ALDHiddenDevicesValueTransformer"), std::make_shared<HiddenDevicesValueTransformer>()},
    };
}

} // namespace

const ValueTransformer* ValueTransformerRegistry::transformer(const QString& name)
{
    // The transformers hold no state, so building all ten on the first lookup is as good as one per name; a
    // function-local static makes that first lookup safe from any thread.
    static const Table table = makeTable();
    const auto found = table.constFind(name);
    // The pointer stays valid until the static table is destroyed at program exit. Callers must
    // not delete it.
    return found == table.cend() ? nullptr : found->get();
}
