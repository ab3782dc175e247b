/*
 * Compares the integer value with the shared code; input that has none counts as different, so the
 * rows are hidden.
 */
#include "foundation/transformers/PowerOnBehaviorVisibilityTransformer.h"

#include "foundation/transformers/PowerOnBehaviorValueTransformer.h"

QVariant PowerOnBehaviorVisibilityTransformer::transformedValue(const QVariant& value) const
{
    return integerValue(value) != PowerOnBehaviorValueTransformer::storedDefaultsBehavior;
}
