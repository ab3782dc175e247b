// Pendulum: see README.md for the effect description it renders.

defineScene({
    key: "pendulum",
    name: "Pendulum",
    colors: ["#FFB000", "#200040"],
    palette: true,
    parameters: [
        {type: "int", name: "width", title: "Width", min: 1, max: 30, default: 6}
    ],
    render(numLeds, speed, colors, parameters) {
        const width = parameter(parameters, "width", 6);
        const background = colors[1 % colors.length];
        return effect(numLeds, 16, speed / 16, (f, led) => {
            const centre = (Math.sin(f / 16 * 6.283) * 0.5 + 0.5) * Math.max(0, numLeds - 1);
            const d = Math.abs(led - centre);
            return d > width ? background : mix(colors[0], background, d / width);
        });
    }
});
