// Trailblazer: see README.md for the effect description it renders.

defineScene({
    key: "trailblazer",
    name: "Trailblazer",
    colors: ["#FF3000", "#FFA000"],
    palette: true,
    parameters: [
        {type: "int", name: "trails", title: "Trails", min: 1, max: 5, default: 2}
    ],
    render(numLeds, speed, colors, parameters) {
        const trails = parameter(parameters, "trails", 2);
        const spacing = Math.max(1, numLeds / trails);
        // Each LED keeps its trail's colour; the trails' heads move and their light fades behind them.
        const trailColors = new Int32Array(Math.max(0, numLeds));
        for (let led = 0; led < numLeds; ++led) {
            trailColors[led] = colors[Math.floor(led / spacing) % colors.length];
        }
        const factors = new Float64Array(Math.max(0, numLeds));
        return framesEffect(numLeds, 16, speed / 16, (f, leds) => {
            const count = leds.length;
            const fading = factors;
            const head = (f / 16) * spacing;
            for (let led = 0; led < count; ++led) {
                const behind = ((head - led) % spacing + spacing) % spacing;
                fading[led] = Math.max(0, 1 - behind / (spacing / 2));
            }
            fillDimmed(leds, trailColors, 0, fading);
        });
    }
});
