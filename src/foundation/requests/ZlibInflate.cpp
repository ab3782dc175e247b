/*
 * Inflates a body chunk by chunk through zlib, trying the wrapped formats first and raw deflate
 * second. Each attempt has its own stream and an empty result, so output of a failed first attempt
 * does not reach the second. Passing the bound ends the whole call at once.
 */
#include "foundation/requests/ZlibInflate.h"

#include <zlib.h>

#include <array>
#include <limits>

ZlibInflate::Result ZlibInflate::inflated(const QByteArray& data, qsizetype bound)
{
    if (data.size() > static_cast<qsizetype>(std::numeric_limits<uInt>::max())) {
        return {std::nullopt, Failure::notInflatable};
    }
    // Window bits 15 + 32 detect a zlib or a gzip header; -15 reads raw deflate data.
    for (const int windowBits : {15 + 32, -15}) {
        z_stream stream{};
        if (inflateInit2(&stream, windowBits) != Z_OK) {
            return {std::nullopt, Failure::notInflatable};
        }
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        stream.avail_in = static_cast<uInt>(data.size());
        QByteArray result;
        std::array<char, 16384> chunk{};
        int status = Z_OK;
        // Input that stops early makes inflate() report Z_BUF_ERROR, which leaves the loop without
        // Z_STREAM_END and fails the attempt.
        while (status == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
            stream.avail_out = static_cast<uInt>(chunk.size());
            status = inflate(&stream, Z_NO_FLUSH);
            const auto produced = static_cast<qsizetype>(chunk.size() - stream.avail_out);
            // Checked before appending: with a bound of 20000, a first full chunk of 16384 bytes
            // is kept, and a second one, 32768 in all, gives tooLarge.
            if (result.size() + produced > bound) {
                inflateEnd(&stream);
                return {std::nullopt, Failure::tooLarge};
            }
            if (status == Z_OK || status == Z_STREAM_END) {
                result.append(chunk.data(), produced);
            }
        }
        inflateEnd(&stream);
        if (status == Z_STREAM_END) {
            return {result, std::nullopt};
        }
    }
    return {std::nullopt, Failure::notInflatable};
}
