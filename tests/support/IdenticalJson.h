/*
 * Walks two JSON trees in step and stops at the first difference. The type check runs again at
 * each level, so 1 against 1.0 fails however deep it lies.
 */
#pragma once

#include "foundation/json/JsonCoding.h"

#include <cmath>
#include <cstddef>

// Equal values of the same JSON types throughout: Json's own == takes 1, 1u and 1.0 for one another, and -0.0 for 0.
inline bool identicalJson(const Json& lhs, const Json& rhs)
{
    if (lhs.type() != rhs.type()) {
        return false;
    }
    if (lhs.is_number_float()) {
        const double l = lhs.get<double>();
        const double r = rhs.get<double>();
        // 0.0 == -0.0 holds, so the sign bits decide; NaN equals nothing, not even another NaN.
        return l == r && std::signbit(l) == std::signbit(r);
    }
    if (lhs.is_object()) {
        if (lhs.size() != rhs.size()) {
            return false;
        }
        // Keys are unique, so with equal sizes a match for each left key leaves no extra key on
        // the right.
        for (auto it = lhs.begin(); it != lhs.end(); ++it) {
            const auto match = rhs.find(it.key());
            if (match == rhs.end() || !identicalJson(it.value(), *match)) {
                return false;
            }
        }
        return true;
    }
    if (lhs.is_array()) {
        if (lhs.size() != rhs.size()) {
            return false;
        }
        for (std::size_t i = 0; i < lhs.size(); ++i) {
            if (!identicalJson(lhs[i], rhs[i])) {
                return false;
            }
        }
        return true;
    }
    return lhs == rhs;
}
