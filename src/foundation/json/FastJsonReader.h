#pragma once

#include "foundation/json/JsonCoding.h"

#include <optional>

// Reads the JSON documents lights send with simdjson, several times quicker than nlohmann's parser, whose lexer copies
// every character into a token buffer and counts lines for its error messages. That lexer was most of the cost of
// decoding a reply, and every light is polled for its values and settings every few seconds.
//
// The value it builds is exactly the one nlohmann::json::parse builds: a whole number with a minus sign is a signed
// integer, one without an unsigned integer, any other number a float, and of repeated keys the last one counts. It
// declines, without saying why, whatever simdjson refuses and the few valid forms simdjson would read differently
// (a whole number "-0", which nlohmann types as signed), so JsonCoding::parse hands that text to nlohmann, which words
// the error or reads what simdjson leaves to it (a leading byte-order mark, a NUL byte that ends the text early, whole
// numbers beyond 64 bits). Like JsonCoding::parse it declines arrays and objects nested deeper than
// JsonCoding::maximumNestingDepth.
class FastJsonReader final {
public:
    FastJsonReader() = delete;

    static std::optional<Json> read(const char* begin, const char* end);
};
