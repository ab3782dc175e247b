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
        let seed = 7;
        const random = () => {
            seed = (seed * 16807) % 2147483647;
            return seed / 2147483647;
        };
        return effect(numLeds, 16, speed / 16, (f, led) => {
            return random() < density ? colors[Math.floor(random() * colors.length)] : dim(colors[0], 0.1);
        });
    }
});
