// Fusion: see README.md for the effect description it renders.

defineScene({
    key: "fusion",
    name: "Fusion",
    colors: ["#FF4000", "#0040FF"],
    palette: true,
    parameters: [
        {type: "hint", name: "meeting", title: "The first and the last colour meet in the middle"}
    ],
    render(numLeds, speed, colors, parameters) {
        const last = colors[colors.length - 1];
        return effect(numLeds, 16, speed / 16, (f, led) => {
            const t = Math.abs(led / Math.max(1, numLeds - 1) - 0.5) * 2;
            return dim(mix(colors[0], last, t), Math.sin(f / 16 * 6.283) * 0.25 + 0.75);
        });
    }
});
