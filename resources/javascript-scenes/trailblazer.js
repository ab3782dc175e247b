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
        return effect(numLeds, 16, speed / 16, (f, led) => {
            const spacing = Math.max(1, numLeds / trails);
            const behind = (((f / 16) * spacing - led) % spacing + spacing) % spacing;
            return dim(colors[Math.floor(led / spacing) % colors.length], Math.max(0, 1 - behind / (spacing / 2)));
        });
    }
});
