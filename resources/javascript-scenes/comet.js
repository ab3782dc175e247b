// Comet: see README.md for the effect description it renders.

defineScene({
    key: "comet",
    name: "Comet",
    colors: ["#FFFFFF", "#3060FF"],
    palette: true,
    parameters: [
        {type: "int", name: "tail", title: "Tail length", min: 2, max: 50, default: 12}
    ],
    render(numLeds, speed, colors, parameters) {
        const tail = parameter(parameters, "tail", 12);
        return effect(numLeds, 16, speed / 16, (f, led) => {
            const head = (f / 16) * numLeds;
            const behind = ((head - led) % numLeds + numLeds) % numLeds;
            if (behind > tail) {
                return 0;
            }
            return dim(mix(colors[0], colors[1 % colors.length], behind / tail), 1 - behind / (tail + 1));
        });
    }
});
