/*
 * Maps request methods to their text and back through one constant table.
 */
#include "foundation/requests/RequestMethod.h"

#include "foundation/requests/RawValueTable.h"

namespace {

// A method without a row here makes rawValue() abort in qFatal().
constexpr RawValueTable<RequestMethod, 3> methods({{
    {RequestMethod::get, "GET"},
    {RequestMethod::put, "PUT"},
    {RequestMethod::post, "POST"},
}});

} // namespace

QString rawValue(RequestMethod method)
{
    return methods.text(method);
}

std::optional<RequestMethod> requestMethodFromRawValue(const QString& text)
{
    return methods.value(text);
}
