// Kaleidoscope: see README.md for the effect description it renders.

defineScene({
    key: "kaleidoscope",
    name: "Kaleidoscope",
    colors: ["#FF0080", "#FFD000", "#00D0FF", "#8000FF"],
    palette: true,
    parameters: [
        {type: "int", name: "mirrors", title: "Mirrors", min: 1, max: 8, default: 3}
    ],
    render(numLeds, speed, colors, parameters) {
        const mirrors = parameter(parameters, "mirrors", 3);
        // Each LED's place in its mirrored segment is the same in every frame; the gradient moves through them.
        const segment = Math.max(1, numLeds / (mirrors * 2));
        const positions = new Float64Array(Math.max(0, numLeds));
        for (let led = 0; led < numLeds; ++led) {
            const inSegment = led % (2 * segment);
            positions[led] = (inSegment < segment ? inSegment : 2 * segment - inSegment) / segment / 2;
        }
        return framesEffect(numLeds, 16, speed / 16, (f, leds) => fillGradient(leds, colors, positions, f / 16));
    }
});
