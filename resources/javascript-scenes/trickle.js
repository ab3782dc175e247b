// Trickle: see README.md for the effect description it renders.

defineScene({
    key: "trickle",
    name: "Trickle",
    colors: ["#00C0FF", "#004080"],
    palette: true,
    parameters: [
        {type: "string", name: "drops", title: "Drop pattern", default: "x..x...x"}
    ],
    render(numLeds, speed, colors, parameters) {
        const pattern = parameter(parameters, "drops", "x..x...x") || "x";
        return effect(numLeds, 16, speed / 16, (f, led) => {
            const lit = pattern[((led - f) % pattern.length + pattern.length) % pattern.length] === "x";
            return lit ? colors[0] : dim(colors[1 % colors.length], 0.3);
        });
    }
});
