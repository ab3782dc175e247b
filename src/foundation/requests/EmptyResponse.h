#pragma once

#include "foundation/json/JsonCoding.h"

#include <QByteArray>
#include <QMetaObject>

// The reply type of requests whose reply body is ignored (changes to the remote's pairing): decoding never reads
// the bytes and never fails.
class EmptyResponse final {
    Q_GADGET

public:
    static Decoded<EmptyResponse> decode(const QByteArray& bytes, const DecodingOptions& options);
};
