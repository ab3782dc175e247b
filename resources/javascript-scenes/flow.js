// Flow: see README.md for the effect description it renders.

defineScene({
    key: "flow",
    name: "Flow",
    colors: ["#00A0FF", "#00FFC0", "#8040FF"],
    palette: true,
    parameters: [
        {type: "int_enum", name: "direction", title: "Direction", default: 0, values: {"0": "Forward", "1": "Backward"}}
    ],
    render(numLeds, speed, colors, parameters) {
        const sign = parameter(parameters, "direction", 0) === 1 ? -1 : 1;
        const positions = stripPositions(numLeds, 1);
        return framesEffect(numLeds, 16, speed / 16, (f, leds) => fillGradient(leds, colors, positions, sign * f / 16));
    }
});
