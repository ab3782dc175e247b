#pragma once

#include <cstddef>

class PropertyValue;

// When two property values are the same, and their hash. Texts compare by canonical equivalence (a precomposed "é"
// equals "e" with a combining accent) and hash in one normal form; other kinds compare by value, a date as the
// seconds it keeps. Values of different kinds are never equal: the int 1 is not the double 1.0. A map's hash does not
// depend on the order of its entries.
class PropertyValueEquality final {
public:
    PropertyValueEquality() = delete;

    static bool equal(const PropertyValue& a, const PropertyValue& b);
    static std::size_t hash(const PropertyValue& value, std::size_t seed);
};
