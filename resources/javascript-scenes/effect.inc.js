// The effect description every scene renders (see README.md) and the light requests around it.

function parameter(parameters, name, fallback) {
    return parameters && typeof parameters[name] === typeof fallback ? parameters[name] : fallback;
}

const quoteCode = 34;
const starCode = 42;
const commaCode = 44;
// The most characters one LED adds to a frame: a comma and six digits (a run of two or more takes fewer per LED);
// and what a frame adds around its runs: its quotes and the comma after it.
const codesPerLed = 7;
const codesPerFrame = 3;

// frameCount frames of numLeds colours each; fill(f, colors) writes the colours of frame f, 0xRRGGBB, into the
// typed array colors (one per LED). Equal neighbours are written once as "RRGGBB*count"; runs are separated by
// commas.
//
// The frames are most of a full scene, so they are kept as the bytes of their JSON array's elements, quoted and
// separated by commas (the runs need no escaping), and the request takes them over as they are. Digits are worked
// out rather than looked up: the engine does arithmetic in place, where reading an array's element is a call.
function framesEffect(numLeds, frameCount, frameMs, fill) {
    const leds = Math.max(0, numLeds);
    const colors = new Int32Array(leds);
    // Every byte up to the end of the frames is written below.
    const codes = new Uint8Array(reusedBuffer("frames", frameCount * (leds * codesPerLed + codesPerFrame)));
    // Local names: the engine looks a script's own constants up afresh on every use.
    const comma = commaCode;
    const star = starCode;
    const quote = quoteCode;
    let n = 0;
    for (let f = 0; f < frameCount; ++f) {
        fill(f, colors);
        if (f > 0) {
            codes[n++] = comma;
        }
        codes[n++] = quote;
        let previous = leds > 0 ? colors[0] : 0;
        let run = 1;
        // One step past the last LED ends the last run.
        for (let led = 1; led <= leds; ++led) {
            const color = led < leds ? colors[led] : -1;
            if (color === previous) {
                ++run;
                continue;
            }
            if (led > run) {
                codes[n++] = comma;
            }
            let digit = (previous >> 20) & 15;
            codes[n] = digit + (digit < 10 ? 48 : 55);
            digit = (previous >> 16) & 15;
            codes[n + 1] = digit + (digit < 10 ? 48 : 55);
            digit = (previous >> 12) & 15;
            codes[n + 2] = digit + (digit < 10 ? 48 : 55);
            digit = (previous >> 8) & 15;
            codes[n + 3] = digit + (digit < 10 ? 48 : 55);
            digit = (previous >> 4) & 15;
            codes[n + 4] = digit + (digit < 10 ? 48 : 55);
            digit = previous & 15;
            codes[n + 5] = digit + (digit < 10 ? 48 : 55);
            n += 6;
            if (run > 1) {
                codes[n++] = star;
                let scale = 1;
                while (scale * 10 <= run) {
                    scale *= 10;
                }
                for (; scale >= 1; scale = (scale / 10) | 0) {
                    codes[n++] = 48 + (((run / scale) | 0) % 10);
                }
            }
            previous = color;
            run = 1;
        }
        codes[n++] = quote;
    }
    return {format: 1, leds: leds, frameMs: Math.max(20, Math.round(frameMs)), frames: codes.subarray(0, n)};
}

// The same from each LED's colour alone: pixel(frame, led) gives it as 0xRRGGBB (or as [r, g, b]).
function effect(numLeds, frameCount, frameMs, pixel) {
    return framesEffect(numLeds, frameCount, frameMs, (f, colors) => {
        const leds = colors.length;
        for (let led = 0; led < leds; ++led) {
            const color = pixel(f, led);
            colors[led] = typeof color === "number" ? color : rgbColor(color[0], color[1], color[2]);
        }
    });
}

function lightsBody(light) {
    return {numberOfLights: 1, lights: [light]};
}

// The body ends with the effect, and the effect with its frames: the text of the body with no frames ends with
// "[]}}]}", and the frames' bytes go between its brackets. An effect whose frames are texts is written as it is.
function deflatedSceneRequest(scene, lightsOn, brightness, parameters) {
    const effect = scene.effect;
    const framesAsBytes = effect instanceof Object && effect.frames instanceof Uint8Array;
    const text = JSON.stringify(lightsBody({
        on: lightsOn ? 1 : 0,
        brightness: brightness,
        id: scene.id,
        name: scene.name,
        metaData: parameters,
        effect: framesAsBytes ? {format: effect.format, leds: effect.leds, frameMs: effect.frameMs, frames: []} : effect
    }));
    if (!framesAsBytes) {
        return zlibStored(utf8Bytes(text));
    }
    const length = text.length;
    const head = utf8Bytes(text.substring(0, length - 5));
    const tail = utf8Bytes(text.substring(length - 5));
    // Filled whole by the three parts; the stream below copies it.
    const size = head.length + effect.frames.length + tail.length;
    const bytes = new Uint8Array(reusedBuffer("body", size), 0, size);
    bytes.set(head, 0);
    bytes.set(effect.frames, head.length);
    bytes.set(tail, head.length + effect.frames.length);
    return zlibStored(bytes);
}

function toggleSceneOnRequest(sceneID, lightsOn) {
    return JSON.stringify(lightsBody({on: lightsOn ? 1 : 0}));
}

function changeBrightnessRequest(sceneID, brightness) {
    return JSON.stringify(lightsBody({brightness: brightness}));
}

function changeSceneNameRequest(sceneID, sceneName) {
    return JSON.stringify(lightsBody({id: sceneID, name: sceneName}));
}

// A 16 by 16 icon in XPM text: one band per colour, top to bottom.
function bandsIcon(colors) {
    const keys = "abcdefghijklmnop";
    const lines = ["/* XPM */", "static char *icon[] = {", "\"16 16 " + colors.length + " 1\","];
    colors.forEach((c, i) => lines.push("\"" + keys[i] + " c #" + colorHex(c) + "\","));
    for (let y = 0; y < 16; ++y) {
        const key = keys[Math.min(colors.length - 1, Math.floor(y * colors.length / 16))];
        lines.push("\"" + key.repeat(16) + "\"" + (y < 15 ? "," : ""));
    }
    lines.push("};");
    return lines.join("\n");
}

// The usual speed parameter: the time one pass of the effect takes.
function speedParameter(defaultMs) {
    return {type: "int", name: "speed", title: "Speed", min: 500, max: 20000, default: defaultMs, unit: "ms"};
}

function colorsParameter(defaults, max) {
    return {type: "color_list", name: "colors", title: "Colours", max: max, default: defaults};
}
