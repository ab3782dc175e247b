// Colours as one number 0xRRGGBB. Every LED of every frame passes through these helpers: a number costs the engine
// nothing to make, where each small array or text would be an allocation for its collector.

// Components 0 to 255, rounded and limited. Rounding by truncation after adding a half, which is what Math.round
// does for these non-negative numbers, at a fraction of its cost.
function rgbColor(red, green, blue) {
    const r = red <= 0 ? 0 : red >= 255 ? 255 : (red + 0.5) | 0;
    const g = green <= 0 ? 0 : green >= 255 ? 255 : (green + 0.5) | 0;
    const b = blue <= 0 ? 0 : blue >= 255 ? 255 : (blue + 0.5) | 0;
    return (r << 16) | (g << 8) | b;
}

function parseColor(text, fallback) {
    if (typeof text === "string" && /^#[0-9A-Fa-f]{6}$/.test(text)) {
        return parseInt(text.substring(1), 16);
    }
    return fallback;
}

// Six upper-case digits, RRGGBB.
function colorHex(color) {
    return (0x1000000 + (color & 0xffffff)).toString(16).substring(1).toUpperCase();
}

// Hue in degrees, saturation and value 0 to 1.
function hsv(hue, saturation, value) {
    const h = (((hue % 360) + 360) % 360) / 60;
    const c = value * saturation;
    const x = c * (1 - Math.abs((h % 2) - 1));
    const m = value - c;
    const high = (c + m) * 255;
    const middle = (x + m) * 255;
    const low = m * 255;
    switch (Math.floor(h) % 6) {
    case 0:
        return rgbColor(high, middle, low);
    case 1:
        return rgbColor(middle, high, low);
    case 2:
        return rgbColor(low, high, middle);
    case 3:
        return rgbColor(low, middle, high);
    case 4:
        return rgbColor(middle, low, high);
    default:
        return rgbColor(high, low, middle);
    }
}

function mix(a, b, t) {
    const red = (a >> 16) & 255;
    const green = (a >> 8) & 255;
    const blue = a & 255;
    return rgbColor(red + (((b >> 16) & 255) - red) * t, green + (((b >> 8) & 255) - green) * t,
                    blue + ((b & 255) - blue) * t);
}

function dim(color, factor) {
    return rgbColor(((color >> 16) & 255) * factor, ((color >> 8) & 255) * factor, (color & 255) * factor);
}

// The colour at position t (0 to 1, wrapping) of a closed gradient through the palette.
function gradient(palette, t) {
    const scaled = (((t % 1) + 1) % 1) * palette.length;
    const index = Math.floor(scaled);
    return mix(palette[index % palette.length], palette[(index + 1) % palette.length], scaled - index);
}

// Gives every LED of the typed array colors the gradient's colour at led / colors.length + offset: what gradient()
// gives there, with the mixing written out, since a call per LED costs the engine more than all of its arithmetic.
function fillGradient(colors, palette, offset) {
    const count = palette.length;
    const leds = colors.length;
    for (let led = 0; led < leds; ++led) {
        const t = led / leds + offset;
        const scaled = (((t % 1) + 1) % 1) * count;
        // Not negative: truncation is Math.floor here.
        const index = scaled | 0;
        const a = palette[index % count];
        const b = palette[(index + 1) % count];
        const weight = scaled - index;
        const red = (a >> 16) & 255;
        const green = (a >> 8) & 255;
        const blue = a & 255;
        // Between two components: rounding is all that rgbColor() would do.
        colors[led] = (((red + (((b >> 16) & 255) - red) * weight + 0.5) | 0) << 16) |
                      (((green + (((b >> 8) & 255) - green) * weight + 0.5) | 0) << 8) |
                      ((blue + ((b & 255) - blue) * weight + 0.5) | 0);
    }
}

// The list of colour texts under the name, else the defaults, read as colours.
function palette(parameters, name, defaults) {
    const given = parameters && Array.isArray(parameters[name]) ? parameters[name] : defaults;
    const colors = given.map(text => parseColor(text, null)).filter(c => c !== null);
    return colors.length > 0 ? colors : defaults.map(text => parseColor(text, 0));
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
