#include "PowerOnBehaviorVisibilityTransformer.h"

#include "PowerOnBehaviorValueTransformer.h"

QVariant PowerOnBehaviorVisibilityTransformer::transformedValue(const QVariant& value) const
{
    return integerValue(value) != PowerOnBehaviorValueTransformer::storedDefaultsBehavior;
}
