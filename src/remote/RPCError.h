#pragma once

#include "securechannel/jsonrpc/JsonRpcError.h"

// The errors the local control server answers with, besides "Parse Error" for a frame it cannot read.
enum class RPCError { jsonParsing, methodNotFound, deviceMissing, unknown };

// The error object of the case: its code and message, no data.
JsonRpcError toJsonRpcError(RPCError error);
