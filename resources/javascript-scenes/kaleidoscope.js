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
        return effect(numLeds, 16, speed / 16, (f, led) => {
            const segment = Math.max(1, numLeds / (mirrors * 2));
            const inSegment = led % (2 * segment);
            const t = (inSegment < segment ? inSegment : 2 * segment - inSegment) / segment;
            return gradient(colors, t / 2 + f / 16);
        });
    }
});
