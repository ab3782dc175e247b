/*
 * Gives each caller its own new object, leaving both arguments unused.
 */
#include "foundation/requests/EmptyResponse.h"

Decoded<EmptyResponse> EmptyResponse::decode(const QByteArray& /*bytes*/, const DecodingOptions& /*options*/)
{
    return std::make_unique<EmptyResponse>();
}
