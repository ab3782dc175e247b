// Byte helpers shared by every scene: UTF-8, the zlib stream of a full scene and its Base64 text.

function utf8Bytes(text) {
    const bytes = [];
    for (let i = 0; i < text.length; ++i) {
        let code = text.charCodeAt(i);
        if (code < 0x80) {
            bytes.push(code);
            continue;
        }
        code = text.codePointAt(i);
        if (code > 0xffff) {
            ++i;
        }
        if (code < 0x800) {
            bytes.push(0xc0 | (code >> 6), 0x80 | (code & 63));
        } else if (code < 0x10000) {
            bytes.push(0xe0 | (code >> 12), 0x80 | ((code >> 6) & 63), 0x80 | (code & 63));
        } else {
            bytes.push(0xf0 | (code >> 18), 0x80 | ((code >> 12) & 63), 0x80 | ((code >> 6) & 63), 0x80 | (code & 63));
        }
    }
    return bytes;
}

function adler32(bytes) {
    let a = 1;
    let b = 0;
    for (let i = 0; i < bytes.length; ++i) {
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return ((b << 16) | a) >>> 0;
}

// A zlib stream of stored deflate blocks: what "Content-Encoding: deflate" denotes, without a compressor in here.
function zlibStored(bytes) {
    const out = [0x78, 0x01];
    const blockSize = 65535;
    let offset = 0;
    do {
        const length = Math.min(blockSize, bytes.length - offset);
        const last = offset + length >= bytes.length ? 1 : 0;
        out.push(last, length & 255, length >> 8, ~length & 255, (~length >> 8) & 255);
        for (let i = 0; i < length; ++i) {
            out.push(bytes[offset + i]);
        }
        offset += length;
    } while (offset < bytes.length);
    const check = adler32(bytes);
    out.push((check >>> 24) & 255, (check >>> 16) & 255, (check >>> 8) & 255, check & 255);
    return out;
}

function fromByteArray(bytes) {
    const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Quads collected and joined once: adding to one long text byte by byte costs far more.
    const quads = [];
    for (let i = 0; i < bytes.length; i += 3) {
        const n = (bytes[i] << 16) | ((bytes[i + 1] || 0) << 8) | (bytes[i + 2] || 0);
        quads.push(alphabet[(n >> 18) & 63] + alphabet[(n >> 12) & 63] +
                   (i + 1 < bytes.length ? alphabet[(n >> 6) & 63] : "=") +
                   (i + 2 < bytes.length ? alphabet[n & 63] : "="));
    }
    return quads.join("");
}
