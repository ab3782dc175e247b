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

const paddingCode = 61;

// Standard Base64 with padding. The character codes are worked out rather than looked up: the engine does arithmetic
// in place, where reading an array's element is a call.
function fromByteArray(bytes) {
    const length = bytes.length;
    const groups = Math.ceil(length / 3);
    const codes = new Uint8Array(groups * 4);
    let n = 0;
    for (let i = 0; i < length; i += 3) {
        // Past the end an element reads as undefined, which shifts and ors as 0: the last group is filled with zeros.
        const v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (let shift = 18; shift >= 0; shift -= 6) {
            const s = (v >> shift) & 63;
            codes[n++] = s < 26 ? s + 65 : s < 52 ? s + 71 : s < 62 ? s - 4 : s === 62 ? 43 : 47;
        }
    }
    // The characters of the zeros filled in are padding.
    for (let missing = groups * 3 - length; missing > 0; --missing) {
        codes[n - missing] = paddingCode;
    }
    return textOfCodes(codes, n);
}
