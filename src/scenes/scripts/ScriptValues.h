#pragma once

#include "foundation/json/JsonCoding.h"

#include <QJSValue>

// JavaScript values as JSON. JavaScript has one number type, so a whole number within the 64-bit range becomes a
// JSON integer: a script's 40 stays 40, never 40.0, on its way to a light.
class ScriptValues final {
public:
    ScriptValues() = delete;

    // Functions and undefined values inside objects are left out, as JSON.stringify leaves them out; a value that
    // has no JSON form at all is null.
    static Json toJson(const QJSValue& value);
};
