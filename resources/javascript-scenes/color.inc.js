// Colours as [red, green, blue] with components 0 to 255.

function parseColor(text, fallback) {
    if (typeof text === "string" && /^#[0-9A-Fa-f]{6}$/.test(text)) {
        const n = parseInt(text.substring(1), 16);
        return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
    }
    return fallback;
}

// Every frame of every LED goes through here: two digits a component from a table.
const hexDigits = [];
for (let v = 0; v < 256; ++v) {
    hexDigits.push((v < 16 ? "0" : "") + v.toString(16).toUpperCase());
}

function hexComponent(c) {
    return hexDigits[c <= 0 ? 0 : c >= 255 ? 255 : Math.round(c)];
}

function colorHex(rgb) {
    return hexComponent(rgb[0]) + hexComponent(rgb[1]) + hexComponent(rgb[2]);
}

// Hue in degrees, saturation and value 0 to 1.
function hsv(hue, saturation, value) {
    const h = (((hue % 360) + 360) % 360) / 60;
    const c = value * saturation;
    const x = c * (1 - Math.abs((h % 2) - 1));
    const m = value - c;
    const sector = Math.floor(h);
    const rgb = [[c, x, 0], [x, c, 0], [0, c, x], [0, x, c], [x, 0, c], [c, 0, x]][sector % 6];
    return rgb.map(v => (v + m) * 255);
}

function mix(a, b, t) {
    return [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t];
}

function dim(rgb, factor) {
    return [rgb[0] * factor, rgb[1] * factor, rgb[2] * factor];
}

// The colour at position t (0 to 1, wrapping) of a closed gradient through the palette.
function gradient(palette, t) {
    const scaled = (((t % 1) + 1) % 1) * palette.length;
    const index = Math.floor(scaled);
    return mix(palette[index % palette.length], palette[(index + 1) % palette.length], scaled - index);
}

// The list of colour texts under the name, else the defaults, read as colours.
function palette(parameters, name, defaults) {
    const given = parameters && Array.isArray(parameters[name]) ? parameters[name] : defaults;
    const colors = given.map(text => parseColor(text, null)).filter(c => c !== null);
    return colors.length > 0 ? colors : defaults.map(text => parseColor(text, [0, 0, 0]));
}

// The colours of an AI palette, heaviest first, at most max of them.
function colorsFromAI(colors, max) {
    if (!Array.isArray(colors)) {
        return null;
    }
    const sorted = colors.filter(c => parseColor(c.colorString, null) !== null)
                       .sort((a, b) => (b.weight || 0) - (a.weight || 0));
    return sorted.slice(0, max).map(c => "#" + colorHex(parseColor(c.colorString)));
}
