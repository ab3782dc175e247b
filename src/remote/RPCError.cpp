/*
 * Gives an RPCError the code and message a client receives; a case that does not return inside the
 * switch ends at -31099.
 */
#include "remote/RPCError.h"

JsonRpcError toJsonRpcError(RPCError error)
{
    switch (error) {
    case RPCError::jsonParsing:
        return {JsonRpcError::invalidRequestCode, QStringLiteral("The JSON sent is not a valid Request object."),
                std::nullopt};
    case RPCError::methodNotFound:
        return {JsonRpcError::methodNotFoundCode, QStringLiteral("Method not found"), std::nullopt};
    case RPCError::deviceMissing:
        return {-31097, QStringLiteral("The specified device was not found in the list of available devices"),
                std::nullopt};
    // With no default label, a compiler that warns about unhandled enum values can point at a
    // newly added case.
    case RPCError::unknown:
        break;
    }
    return {-31099, QStringLiteral("Unknown Error"), std::nullopt};
}
