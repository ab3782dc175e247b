// Spectrum: see README.md for the effect description it renders.

defineScene({
    key: "spectrum",
    name: "Spectrum",
    colors: ["#FF0000", "#00FF00", "#0000FF"],
    palette: true,
    parameters: [
        {type: "int", name: "bands", title: "Bands", min: 1, max: 12, default: 3}
    ],
    render(numLeds, speed, colors, parameters) {
        const bands = parameter(parameters, "bands", 3);
        return effect(numLeds, 16, speed / 16, (f, led) => colors[(Math.floor(led / Math.max(1, numLeds) * bands) + f) % colors.length]);
    }
});
