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

// A new typed array costs the engine far more than filling it: its buffer counts towards the engine's next
// collection, which a full scene's few hundred kilobytes would start on every rendering. So the large buffers are
// kept and reused, one for each use. What a helper hands back in one (the frames of framesEffect(), the stream of
// zlibStored()) holds until that helper runs again in the same engine: the wrapper takes each in turn, one rendering
// at a time.
const reusedBuffers = {};

// A buffer of at least byteLength bytes, kept under the name; its content is whatever the last user left in it.
function reusedBuffer(name, byteLength) {
    const kept = reusedBuffers[name];
    if (kept !== undefined && kept.byteLength >= byteLength) {
        return kept;
    }
    const made = new ArrayBuffer(Math.max(byteLength, kept !== undefined ? kept.byteLength * 2 : 0));
    reusedBuffers[name] = made;
    return made;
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

// Whether a 32-bit number lies in memory with its lowest byte first: then a 32-bit view of bytes reads the first
// byte into the lowest bits.
const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

function byteSwapped(word) {
    return ((word & 255) << 24) | ((word & 0xff00) << 8) | ((word >>> 8) & 0xff00) | (word >>> 24);
}

// The bytes as 32-bit words, when they are a typed array starting at a multiple of four bytes (a fresh one always
// is), else null. One read of a word costs what one read of a byte costs, so the long loops below read words.
function wordsOf(bytes) {
    return bytes instanceof Uint8Array && bytes.byteOffset % 4 === 0
               ? new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length >> 2)
               : null;
}

function adler32(bytes) {
    const length = bytes.length;
    const words = wordsOf(bytes);
    const wordBytes = words ? words.length * 4 : 0;
    let a = 1;
    let b = 0;
    // A run is a whole number of words, so every run but the last starts at a word.
    for (let start = 0; start < length; start += adlerRun) {
        const end = Math.min(length, start + adlerRun);
        let i = start;
        for (; i < wordBytes && i + 4 <= end; i += 4) {
            const word = littleEndian ? words[i >> 2] : byteSwapped(words[i >> 2]);
            a += word & 255;
            b += a;
            a += (word >>> 8) & 255;
            b += a;
            a += (word >>> 16) & 255;
            b += a;
            a += word >>> 24;
            b += a;
        }
        for (; i < end; ++i) {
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
    const size = 2 + blocks * 5 + length + 4;
    const out = new Uint8Array(reusedBuffer("stream", size), 0, size);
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

// The Base64 character of six bits.
function base64Code(sixBits) {
    return sixBits < 26 ? sixBits + 65 : sixBits < 52 ? sixBits + 71 : sixBits < 62 ? sixBits - 4 : sixBits === 62 ? 43 : 47;
}

// The two characters of every twelve bits, each entry laid out as the two 16-bit character codes lie in memory, so
// that one store writes both. Made on first use: only the thread that renders full scenes needs it.
let base64Pairs = null;

function base64PairTable() {
    const table = new Uint32Array(4096);
    const firstInLowHalf = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;
    for (let bits = 0; bits < 4096; ++bits) {
        const first = base64Code(bits >> 6);
        const second = base64Code(bits & 63);
        table[bits] = firstInLowHalf ? first | (second << 16) : (first << 16) | second;
    }
    return table;
}

// Standard Base64 with padding: each three bytes are two table entries, written as one 32-bit number each into the
// character codes. Where the bytes can be read as words, three words give twelve bytes at once.
function fromByteArray(bytes) {
    if (base64Pairs === null) {
        base64Pairs = base64PairTable();
    }
    const pairs = base64Pairs;
    const length = bytes.length;
    const groups = Math.ceil(length / 3);
    // Every code is written below, so the reused buffer needs no clearing.
    const buffer = reusedBuffer("base64", groups * 8);
    const codes = new Uint16Array(buffer, 0, groups * 4);
    const pairCodes = new Uint32Array(buffer, 0, groups * 2);
    const words = wordsOf(bytes);
    const wholeWords = words ? words.length - (words.length % 3) : 0;
    let n = 0;
    for (let w = 0; w < wholeWords; w += 3) {
        const x = littleEndian ? words[w] : byteSwapped(words[w]);
        const y = littleEndian ? words[w + 1] : byteSwapped(words[w + 1]);
        const z = littleEndian ? words[w + 2] : byteSwapped(words[w + 2]);
        let v = ((x & 255) << 16) | (x & 0xff00) | ((x >>> 16) & 255);
        pairCodes[n++] = pairs[v >> 12];
        pairCodes[n++] = pairs[v & 4095];
        v = ((x >>> 24) << 16) | ((y & 255) << 8) | ((y >>> 8) & 255);
        pairCodes[n++] = pairs[v >> 12];
        pairCodes[n++] = pairs[v & 4095];
        v = (((y >>> 16) & 255) << 16) | ((y >>> 24) << 8) | (z & 255);
        pairCodes[n++] = pairs[v >> 12];
        pairCodes[n++] = pairs[v & 4095];
        v = (((z >>> 8) & 255) << 16) | (((z >>> 16) & 255) << 8) | (z >>> 24);
        pairCodes[n++] = pairs[v >> 12];
        pairCodes[n++] = pairs[v & 4095];
    }
    for (let i = wholeWords * 4; i < length; i += 3) {
        // Past the end an element reads as undefined, which shifts and ors as 0: the last group is filled with zeros.
        const v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        pairCodes[n++] = pairs[v >> 12];
        pairCodes[n++] = pairs[v & 4095];
    }
    // The characters of the zeros filled in are padding.
    const count = groups * 4;
    for (let missing = groups * 3 - length; missing > 0; --missing) {
        codes[count - missing] = paddingCode;
    }
    return textOfCodes(codes, count);
}
