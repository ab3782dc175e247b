// Defines the functions every scene script provides from one description of the scene:
//   key, name: the identifier's last part and the name shown;
//   colors: the default colours; colorParameter: false when the colours cannot be changed;
//   parameters: the scene's own parameter descriptions, after speed and colours;
//   palette: true when an AI palette fits the effect;
//   render(numLeds, speed, colors, parameters): the effect description (see effect.inc.js).

const sceneGlobal = this;

function defineScene(scene) {
    const maxColors = Math.max(4, scene.colors.length);
    const changeableColors = scene.colorParameter !== false;
    sceneGlobal.getName = () => scene.name;
    sceneGlobal.getIdentifier = () => "com.trandel.ld.sc." + scene.key;
    sceneGlobal.getParameters = () => [speedParameter(4000)]
        .concat(changeableColors ? [colorsParameter(scene.colors, maxColors)] : [])
        .concat(scene.parameters);
    sceneGlobal.getIcon = () => bandsIcon(palette(null, "colors", scene.colors));
    sceneGlobal.getColors = () => scene.colors;
    sceneGlobal.generateScene = (sceneID, sceneName, numLeds, parameters) => {
        const speed = parameter(parameters, "speed", 4000);
        const colors = palette(changeableColors ? parameters : null, "colors", scene.colors);
        return {id: sceneID, name: sceneName, effect: scene.render(numLeds, speed, colors, parameters)};
    };
    if (scene.palette) {
        sceneGlobal.parametersForAIColors = (parameters, colors, dynamism) => {
            const result = {};
            const chosen = colorsFromAI(colors, maxColors);
            if (chosen && chosen.length > 0) {
                result.colors = chosen;
            }
            // More dynamism, a faster effect: from 20 s down to half a second a pass.
            if (typeof dynamism === "number") {
                result.speed = Math.round(20000 - Math.max(0, Math.min(1, dynamism)) * 19500);
            }
            return result;
        };
    }
}
