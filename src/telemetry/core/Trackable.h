#pragma once

#include "telemetry/core/PropertyValue.h"

#include <QString>

#include <optional>

// One analytics event: its name, its properties and, rarely, a time of its own. An event without a time is stamped
// by the analytics client when the client processes it.
class Trackable {
public:
    virtual ~Trackable() = default;

    virtual QString eventName() const = 0;
    virtual PropertyMap properties() const { return {}; }
    virtual std::optional<PropertyValue::Date> timestamp() const { return std::nullopt; }
};
