#pragma once

#include "foundation/json/JsonCoding.h"

#include <QString>

// JSON text has no form for a number that is not finite (nor for binary data), and the lights' firmware rejects
// what a lenient writer would put there instead, so such a value fails the writing of its whole record.

// The first value inside that JSON text cannot carry, or null when there is none.
const Json* firstUnwritableValue(const Json& value);

// The error for that value: "Unable to encode nan directly in JSON." for a number, the given text otherwise.
QString unwritableValueError(const Json& value, const QString& otherwise);
