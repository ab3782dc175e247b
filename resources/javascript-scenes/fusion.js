// Fusion: see README.md for the effect description it renders.

defineScene({
    key: "fusion",
    name: "Fusion",
    colors: ["#FF4000", "#0040FF"],
    palette: true,
    parameters: [
        {type: "hint", name: "meeting", title: "The first and the last colour meet in the middle"}
    ],
    render(numLeds, speed, colors, parameters) {
        const last = colors[colors.length - 1];
        // The strip's colours stay; only their brightness breathes from frame to frame.
        const mixed = new Int32Array(Math.max(0, numLeds));
        for (let led = 0; led < numLeds; ++led) {
            mixed[led] = mix(colors[0], last, Math.abs(led / Math.max(1, numLeds - 1) - 0.5) * 2);
        }
        return framesEffect(numLeds, 16, speed / 16,
                            (f, leds) => fillDimmed(leds, mixed, Math.sin(f / 16 * 6.283) * 0.25 + 0.75, null));
    }
});
