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
        // Read once: a text's characters and length cost the engine far more than an array's.
        const drops = Array.from(parameter(parameters, "drops", "x..x...x") || "x", c => c === "x");
        const length = drops.length;
        const background = dim(colors[1 % colors.length], 0.3);
        return effect(numLeds, 16, speed / 16, (f, led) => drops[((led - f) % length + length) % length] ? colors[0] : background);
    }
});
