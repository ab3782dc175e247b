#pragma once

#include "telemetry/core/PropertyValue.h"

#include <QString>

// The analytics backend's limits on property values (PropertyValue::MixpanelLimits): nesting depth, keys per map,
// text length, the size of a whole property map, and flat objects in lists. It only reports what it finds, errors in
// the order found and warnings; nothing refuses a value. Paths start at "$", the value itself, which a property map's
// check replaces with the property's key.
class PropertyValueValidator final {
public:
    PropertyValueValidator() = delete;

    static PropertyValue::ValidationResult validate(const PropertyValue& value);
    // A whole property map: its key count, every property, and the size of its compact JSON.
    static PropertyValue::ValidationResult validate(const PropertyMap& properties);

private:
    static void check(const PropertyValue& value, const QString& path, int depth,
                      PropertyValue::ValidationResult& result);
    static void checkListOfObjects(const PropertyValue::Array& elements, const QString& path, int depth,
                                   PropertyValue::ValidationResult& result);
};
