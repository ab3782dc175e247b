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

// The position of every LED of a strip along a gradient, led / leds times the scale, for fillGradient() and
// fillHues().
function stripPositions(leds, scale) {
    const positions = new Float64Array(Math.max(0, leds));
    for (let led = 0; led < leds; ++led) {
        positions[led] = led / leds * scale;
    }
    return positions;
}

// Gives every LED of the typed array colors the colour at positions[led] + offset (0 to 1, wrapping) of a closed
// gradient through the palette: mix() of the two neighbouring colours, written out, since a call per LED costs the
// engine more than all of its arithmetic.
function fillGradient(colors, palette, positions, offset) {
    const count = palette.length;
    const leds = colors.length;
    for (let led = 0; led < leds; ++led) {
        const t = positions[led] + offset;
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

// Gives every LED of colors the colour dim() makes of source[led] with the factor, or with factors[led] when
// factors are given; colors and source may be one array.
function fillDimmed(colors, source, factor, factors) {
    const leds = colors.length;
    for (let led = 0; led < leds; ++led) {
        const color = source[led];
        const f = factors ? factors[led] : factor;
        const red = ((color >> 16) & 255) * f;
        const green = ((color >> 8) & 255) * f;
        const blue = (color & 255) * f;
        colors[led] = ((red <= 0 ? 0 : red >= 255 ? 255 : (red + 0.5) | 0) << 16) |
                      ((green <= 0 ? 0 : green >= 255 ? 255 : (green + 0.5) | 0) << 8) |
                      (blue <= 0 ? 0 : blue >= 255 ? 255 : (blue + 0.5) | 0);
    }
}

// Gives every LED of colors the colour of the hue (positions[led] + offset) * 360 degrees at the saturation (0 to 1)
// and the full value, written out as fillGradient() is.
function fillHues(colors, positions, offset, saturation) {
    const leds = colors.length;
    const c = saturation;
    const m = 1 - c;
    const high = (c + m) * 255;
    const low = m * 255;
    for (let led = 0; led < leds; ++led) {
        const hue = (positions[led] + offset) * 360;
        const h = (((hue % 360) + 360) % 360) / 60;
        const middle = (c * (1 - Math.abs((h % 2) - 1)) + m) * 255;
        let red = high;
        let green = middle;
        let blue = low;
        switch (Math.floor(h) % 6) {
        case 0:
            break;
        case 1:
            red = middle;
            green = high;
            break;
        case 2:
            red = low;
            green = high;
            blue = middle;
            break;
        case 3:
            red = low;
            green = middle;
            blue = high;
            break;
        case 4:
            red = middle;
            green = low;
            blue = high;
            break;
        default:
            green = low;
            blue = middle;
            break;
        }
        colors[led] = ((red <= 0 ? 0 : red >= 255 ? 255 : (red + 0.5) | 0) << 16) |
                      ((green <= 0 ? 0 : green >= 255 ? 255 : (green + 0.5) | 0) << 8) |
                      (blue <= 0 ? 0 : blue >= 255 ? 255 : (blue + 0.5) | 0);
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
