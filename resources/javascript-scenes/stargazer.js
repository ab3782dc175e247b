// Stargazer: see README.md for the effect description it renders.

defineScene({
    key: "stargazer",
    name: "Stargazer",
    colors: ["#FFFFFF", "#A0C0FF"],
    palette: true,
    parameters: [
        {type: "color", name: "sky", title: "Sky", default: "#000010"},
        {type: "int", name: "stars", title: "Stars", min: 1, max: 50, default: 10}
    ],
    render(numLeds, speed, colors, parameters) {
        const sky = parseColor(parameter(parameters, "sky", "#000010"), 0x000010);
        const stars = parameter(parameters, "stars", 10) / 100;
        return effect(numLeds, 16, speed / 16, (f, led) => {
            const phase = ((led * 7919) % 16 + f) % 16;
            const twinkle = ((led * 48271) % 100) / 100 < stars ? Math.sin(phase / 16 * 3.1416) : 0;
            return mix(sky, colors[led % colors.length], twinkle);
        });
    }
});
