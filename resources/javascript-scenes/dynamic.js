// Dynamic: see README.md for the effect description it renders.

defineScene({
    key: "dynamic",
    name: "Dynamic",
    colors: ["#FF2060", "#20C0FF", "#FFC020"],
    palette: true,
    parameters: [
        {type: "int", name: "variation", title: "Variation", min: 0, max: 100, default: 60}
    ],
    render(numLeds, speed, colors, parameters) {
        const variation = parameter(parameters, "variation", 60) / 100;
        const positions = stripPositions(numLeds, 1);
        const factors = new Float64Array(Math.max(0, numLeds));
        // The gradient moves along the strip while a wave of darkness passes over it.
        return framesEffect(numLeds, 16, speed / 16, (f, leds) => {
            fillGradient(leds, colors, positions, f / 16);
            // Local names: the engine looks up what a function shares with its surroundings afresh on every use.
            const count = leds.length;
            const at = positions;
            const waves = factors;
            const depth = variation;
            const sin = Math.sin;
            for (let led = 0; led < count; ++led) {
                waves[led] = 1 - depth * (sin(at[led] * 6.283 + f * 0.39) * 0.5 + 0.5) * 0.7;
            }
            fillDimmed(leds, leds, 0, waves);
        });
    }
});
