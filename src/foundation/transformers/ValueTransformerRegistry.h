#pragma once

#include "foundation/transformers/ValueTransformer.h"

#include <QString>

// Finds the value transformers by the names under which the interface refers to them ("ALDHueValueTransformer"
// and so on). Each name has one shared instance, created on first use; lookups are safe from any thread.
class ValueTransformerRegistry final {
public:
    ValueTransformerRegistry() = delete;

    // The shared transformer of that name, or nullptr for a name that is not one of the ten.
    static const ValueTransformer* transformer(const QString& name);
};
