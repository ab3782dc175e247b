#pragma once

#include "foundation/json/JsonCoding.h"

#include <QJSValue>
#include <QString>

#include <optional>

// What one conversion of a script's value may take in all. Far beyond any value of ours: a full scene of a long strip
// is some hundred kilobytes of text.
struct ScriptValueLimits {
    // Elements of arrays and members of objects, at every level together.
    qsizetype maximumValues = 65536;
    // Characters of every text together, member names included.
    qsizetype maximumTextLength = 4 * 1024 * 1024;
};

// What a script hands back, as JSON or as text, within bounds. A script's value can be far larger than it looks: an
// array's length says nothing of what it holds (new Array(4294967295) holds nothing and claims four billion
// elements), and its text form joins every element. So a conversion counts what it takes, fails as soon as a bound
// is passed, and never asks the engine for the text of an array (its join would run in native code, which the
// watchdog cannot interrupt). A script's own toString() may still run: call these under the watchdog.
class ScriptValues final {
public:
    using Limits = ScriptValueLimits;

    ScriptValues() = delete;

    // JavaScript has one number type, so a whole number within the 64-bit range becomes a JSON integer: a script's
    // 40 stays 40, never 40.0, on its way to a light. Functions and undefined values inside objects are left out, as
    // JSON.stringify leaves them out; a value that has no JSON form at all is null. Nothing, with the reason, when a
    // bound is passed.
    static std::optional<Json> toJson(const QJSValue& value, QString* error = nullptr, const Limits& limits = {});

    // The value's string form as JavaScript's String() gives it: an array's elements joined by commas (null and
    // undefined as empty texts), an object's through its toString(). Nothing, with the reason, when a bound is passed.
    static std::optional<QString> toText(const QJSValue& value, QString* error = nullptr, const Limits& limits = {});
};
