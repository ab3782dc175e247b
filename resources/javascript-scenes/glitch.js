// Glitch: see README.md for the effect description it renders.

defineScene({
    key: "glitch",
    name: "Glitch",
    colors: ["#00FF40", "#FF00FF", "#FFFFFF"],
    palette: false,
    parameters: [
        {type: "int", name: "density", title: "Density", min: 1, max: 100, default: 20}
    ],
    render(numLeds, speed, colors, parameters) {
        const density = parameter(parameters, "density", 20) / 100;
        const dark = dim(colors[0], 0.1);
        // One pseudo-random sequence through every LED of every frame: whether the LED flashes, then its colour.
        let seed = 7;
        return framesEffect(numLeds, 16, speed / 16, (f, leds) => {
            const count = leds.length;
            let s = seed;
            for (let led = 0; led < count; ++led) {
                s = (s * 16807) % 2147483647;
                if (s / 2147483647 < density) {
                    s = (s * 16807) % 2147483647;
                    leds[led] = colors[Math.floor(s / 2147483647 * colors.length)];
                } else {
                    leds[led] = dark;
                }
            }
            seed = s;
        });
    }
});
