/*
 * Compares whole-number codes; input without one matches neither code and takes the fallback
 * branch.
 */
#include "foundation/transformers/PowerOnBehaviorValueTransformer.h"

QVariant PowerOnBehaviorValueTransformer::transformedValue(const QVariant& value) const
{
    return QVariant::fromValue<qint64>(integerValue(value) == storedDefaultsBehavior ? 1 : 0);
}

// Not an exact inverse: code 0 becomes 0 and comes back as 1.
QVariant PowerOnBehaviorValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    return QVariant::fromValue<qint64>(integerValue(value) == 1 ? storedDefaultsBehavior : 1);
}
