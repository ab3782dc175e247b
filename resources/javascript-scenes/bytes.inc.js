// Byte helpers shared by every scene: the zlib stream of a full scene and its Base64 text.
//
// A full scene is some tens of kilobytes, and the script engine makes some things costly per byte: growing or
// copying a plain array, reading a text's "length" or one of its characters (each boxes the text), making a small
// text. So bytes and character codes live in typed arrays, lengths of texts are read once, and text is made only from
// whole runs of character codes.

// The most character codes handed to String.fromCharCode at once.
const textChunk = 65536;

// The text of the first count character codes of the typed array. Through Reflect.apply: the engine's
// Function.prototype.apply reads a typed array's elements as zeros.
function textOfCodes(codes, count) {
    if (count <= textChunk) {
        return Reflect.apply(String.fromCharCode, null, codes.subarray(0, count));
    }
    const parts = [];
    for (let i = 0; i < count; i += textChunk) {
        parts.push(Reflect.apply(String.fromCharCode, null, codes.subarray(i, Math.min(count, i + textChunk))));
    }
    return parts.join("");
}

// The largest stored deflate block, and how many bytes Adler-32 may add up before its sums must be reduced.
const storedBlockSize = 65535;
const adlerRun = 5552;

// The UTF-8 bytes of the text, in a typed array.
function utf8Bytes(text) {
    const length = text.length;
    const out = new Uint8Array(length * 3);
    let n = 0;
    for (let i = 0; i < length; ++i) {
        let code = text.charCodeAt(i);
        if (code < 0x80) {
            out[n++] = code;
            continue;
        }
        code = text.codePointAt(i);
        if (code > 0xffff) {
            ++i;
        }
        if (code < 0x800) {
            out[n++] = 0xc0 | (code >> 6);
        } else if (code < 0x10000) {
            out[n++] = 0xe0 | (code >> 12);
            out[n++] = 0x80 | ((code >> 6) & 63);
        } else {
            out[n++] = 0xf0 | (code >> 18);
            out[n++] = 0x80 | ((code >> 12) & 63);
            out[n++] = 0x80 | ((code >> 6) & 63);
        }
        out[n++] = 0x80 | (code & 63);
    }
    return out.subarray(0, n);
}

function adler32(bytes) {
    const length = bytes.length;
    let a = 1;
    let b = 0;
    for (let start = 0; start < length; start += adlerRun) {
        const end = Math.min(length, start + adlerRun);
        for (let i = start; i < end; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return ((b << 16) | a) >>> 0;
}

// A zlib stream of stored deflate blocks: what "Content-Encoding: deflate" denotes, without a compressor in here.
function zlibStored(bytes) {
    const length = bytes.length;
    const blocks = Math.max(1, Math.ceil(length / storedBlockSize));
    const out = new Uint8Array(2 + blocks * 5 + length + 4);
    out[0] = 0x78;
    out[1] = 0x01;
    let n = 2;
    for (let block = 0; block < blocks; ++block) {
        const offset = block * storedBlockSize;
        const size = Math.min(storedBlockSize, length - offset);
        out[n] = block === blocks - 1 ? 1 : 0;
        out[n + 1] = size & 255;
        out[n + 2] = size >> 8;
        out[n + 3] = ~size & 255;
        out[n + 4] = (~size >> 8) & 255;
        out.set(bytes.subarray(offset, offset + size), n + 5);
        n += 5 + size;
    }
    const check = adler32(bytes);
    out[n] = (check >>> 24) & 255;
    out[n + 1] = (check >>> 16) & 255;
    out[n + 2] = (check >>> 8) & 255;
    out[n + 3] = check & 255;
    return out;
}

const base64Codes = [];
{
    const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (let i = 0; i < 64; ++i) {
        base64Codes.push(alphabet.charCodeAt(i));
    }
}
const paddingCode = 61;

function fromByteArray(bytes) {
    const length = bytes.length;
    const whole = length - (length % 3);
    const codes = new Uint8Array(Math.ceil(length / 3) * 4);
    // A local name: the engine looks a script's own constants up afresh on every use.
    const table = base64Codes;
    let n = 0;
    for (let i = 0; i < whole; i += 3) {
        const v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        codes[n] = table[v >> 18];
        codes[n + 1] = table[(v >> 12) & 63];
        codes[n + 2] = table[(v >> 6) & 63];
        codes[n + 3] = table[v & 63];
        n += 4;
    }
    if (whole < length) {
        const two = whole + 1 < length;
        const v = (bytes[whole] << 16) | (two ? bytes[whole + 1] << 8 : 0);
        codes[n] = table[v >> 18];
        codes[n + 1] = table[(v >> 12) & 63];
        codes[n + 2] = two ? table[(v >> 6) & 63] : paddingCode;
        codes[n + 3] = paddingCode;
        n += 4;
    }
    return textOfCodes(codes, n);
}
