// Rainbow Pro: see README.md for the effect description it renders.

defineScene({
    key: "rainbow-pro",
    name: "Rainbow Pro",
    colors: ["#FF0000", "#FFFF00", "#00FF00", "#00FFFF", "#0000FF", "#FF00FF"],
    colorParameter: false,
    palette: false,
    parameters: [
        {type: "int", name: "saturation", title: "Saturation", min: 0, max: 100, default: 100},
        {type: "int", name: "repeats", title: "Repeats", min: 1, max: 10, default: 1}
    ],
    render(numLeds, speed, colors, parameters) {
        const saturation = parameter(parameters, "saturation", 100) / 100;
        const repeats = parameter(parameters, "repeats", 1);
        const positions = stripPositions(numLeds, repeats);
        return framesEffect(numLeds, 16, speed / 16, (f, leds) => fillHues(leds, positions, f / 16, saturation));
    }
});
