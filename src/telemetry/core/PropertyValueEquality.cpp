/*
 * Compares and hashes property values under one rule: whatever equal() treats as the same must
 * give the same hash. Both branch on the kind and descend into lists and maps, and each special
 * treatment in one, such as text normalization, has its counterpart in the other. A change to
 * either has to be made in both.
 */
#include "telemetry/core/PropertyValueEquality.h"

#include "telemetry/core/PropertyValue.h"

#include <QHash>

#include <bit>
#include <cstdint>
#include <functional>

namespace {

// Depends on the order of its arguments and of successive calls, so a sequence hashed in another
// order generally gives another result.
std::size_t mix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Spreads the bits of one entry's hash before the entries of a map are combined by exclusive-or, so that two
// entries with similar hashes do not cancel each other out.
std::size_t finalise(std::size_t value)
{
    std::uint64_t x = value;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<std::size_t>(x ^ (x >> 31));
}

std::size_t hashDouble(double value)
{
    // Negative zero equals zero, so it must hash alike.
    return std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(value == 0.0 ? 0.0 : value));
}

// The plain comparison comes first because identical texts are common and normalizing costs work;
// only differing texts are brought to composed form.
bool sameText(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

bool PropertyValueEquality::equal(const PropertyValue& a, const PropertyValue& b)
{
    using Kind = PropertyValue::Kind;
    if (a.kind() != b.kind()) {
        return false;
    }
    switch (a.kind()) {
    case Kind::String:
        return sameText(*a.asString(), *b.asString());
    case Kind::Int:
        return a.asInt() == b.asInt();
    case Kind::Double:
        // Follows floating-point rules: 0.0 equals -0.0, and NaN does not equal itself.
        return a.asDouble() == b.asDouble();
    case Kind::Bool:
        return a.asBool() == b.asBool();
    case Kind::Date:
        return a.referenceDateSeconds() == b.referenceDateSeconds();
    case Kind::Array:
        // Compares the contents, not the shared pointers, and comes back to equal() for each pair
        // of elements.
        return *a.asArray() == *b.asArray();
    case Kind::Dictionary:
        // Member values come back to equal(), but keys are compared as plain QStrings, which is
        // why hash() takes keys without normalizing them.
        return *a.asDictionary() == *b.asDictionary();
    }
    return false;
}

std::size_t PropertyValueEquality::hash(const PropertyValue& value, std::size_t seed)
{
    using Kind = PropertyValue::Kind;
    std::size_t state = mix(seed, static_cast<std::size_t>(value.kind()));
    switch (value.kind()) {
    case Kind::String:
        // Normalized as in sameText(), so "é" in one or two code points hashes alike.
        return mix(state, qHash(value.asString()->normalized(QString::NormalizationForm_C)));
    case Kind::Int:
        return mix(state, std::hash<qint64>{}(*value.asInt()));
    case Kind::Double:
        return mix(state, hashDouble(*value.asDouble()));
    case Kind::Bool:
        return mix(state, std::hash<bool>{}(*value.asBool()));
    case Kind::Date:
        return mix(state, hashDouble(*value.referenceDateSeconds()));
    case Kind::Array:
        state = mix(state, value.asArray()->size());
        for (const PropertyValue& element : *value.asArray()) {
            // The running state seeds the next element, which makes the position count: [1, 2] and
            // [2, 1] are fed in differently.
            state = hash(element, state);
        }
        return state;
    case Kind::Dictionary: {
        std::size_t entries = 0;
        for (const auto& [key, member] : *value.asDictionary()) {
            // The key's hash seeds its member's hash, tying the two together, so swapping the
            // values of two keys changes what is combined. Exclusive-or then makes the order of
            // the entries irrelevant.
            entries ^= finalise(hash(member, mix(seed, qHash(key))));
        }
        return mix(state, entries);
    }
    }
    return state;
}
