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
        return effect(numLeds, 16, speed / 16, (f, led) => {
            const wave = Math.sin((led / Math.max(1, numLeds)) * 6.283 + f * 0.39) * 0.5 + 0.5;
            return dim(gradient(colors, led / Math.max(1, numLeds) + f / 16), 1 - variation * wave * 0.7);
        });
    }
});
