// The effect description every scene renders (see README.md) and the light requests around it.

function parameter(parameters, name, fallback) {
    return parameters && typeof parameters[name] === typeof fallback ? parameters[name] : fallback;
}

// frameCount frames of numLeds colours each; pixel(frame, led) gives [r, g, b]. Equal neighbours are written once
// with a repeat count; runs are separated by commas.
function effect(numLeds, frameCount, frameMs, pixel) {
    const frames = [];
    for (let f = 0; f < frameCount; ++f) {
        let text = "";
        let previous = null;
        let run = 0;
        const flush = () => {
            if (previous !== null) {
                text += (text.length > 0 ? "," : "") + previous + (run > 1 ? "*" + run : "");
            }
        };
        for (let led = 0; led < numLeds; ++led) {
            const hex = colorHex(pixel(f, led));
            if (hex === previous) {
                ++run;
            } else {
                flush();
                previous = hex;
                run = 1;
            }
        }
        flush();
        frames.push(text);
    }
    return {format: 1, leds: numLeds, frameMs: Math.max(20, Math.round(frameMs)), frames: frames};
}

function lightsBody(light) {
    return {numberOfLights: 1, lights: [light]};
}

function deflatedSceneRequest(scene, lightsOn, brightness, parameters) {
    const body = lightsBody({
        on: lightsOn ? 1 : 0,
        brightness: brightness,
        id: scene.id,
        name: scene.name,
        metaData: parameters,
        effect: scene.effect
    });
    return zlibStored(utf8Bytes(JSON.stringify(body)));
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
