/*
 * Renders the gallery's samples to image files from the command line. main() settles the platform,
 * the options and the themes, then applies one palette at a time and has renderAreas() walk the
 * areas under it. A folder or sample that fails is reported on stderr and counted while the rest
 * carries on; the summed counts give the closing line and the exit status.
 */
#include "tests/support/gallery/Gallery.h"
#include "tests/support/ui/ThemePalettes.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

namespace {

struct Rendering {
    int rendered = 0;
    int failures = 0;
};

// Every sample of every area (or of the one named) into <folder>/<area>/.
Rendering renderAreas(const QDir& folder, const QString& onlyArea, QTextStream& err)
{
    Rendering result;
    for (const GalleryArea& each : galleryAreas()) {
        if (!onlyArea.isEmpty() && onlyArea != each.name) {
            continue;
        }
        const QString areaFolder = folder.filePath(each.name);
        // mkpath creates missing parents and also succeeds when the folder exists, so a repeated
        // run can use the same output. A failure counts once for the whole area, however many
        // samples it holds.
        if (!QDir().mkpath(areaFolder)) {
            err << "cannot create " << areaFolder << '\n';
            ++result.failures;
            continue;
        }
        for (const GallerySample& sample : each.samples()) {
            // An empty text means the sample was rendered; otherwise it says what went wrong.
            const QString error = renderSample(sample, areaFolder);
            if (error.isEmpty()) {
                ++result.rendered;
            } else {
                err << each.name << ": " << error << '\n';
                ++result.failures;
            }
        }
    }
    return result;
}

} // namespace

// lumidock-gallery --output <folder> [--area <name>] [--palette dark|light|both]: renders every sample of every area
// (or of one) into <folder>/<area>/, in the program's dark appearance or in a light theme; with both, into
// <folder>/dark/<area>/ and <folder>/light/<area>/. Exits 1 when a sample could not be rendered.
int main(int argc, char* argv[])
{
    // This has to precede QApplication, which loads the platform plugin when constructed.
    // Offscreen needs no display; a platform already set in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the interface's controls in their states to PNG files."));
    parser.addHelpOption();
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("Folder for the images."),
                                    QStringLiteral("folder"));
    const QCommandLineOption area(QStringLiteral("area"), QStringLiteral("Render only this area."),
                                  QStringLiteral("name"));
    const QCommandLineOption palette(QStringLiteral("palette"),
                                     QStringLiteral("The theme: dark (the program's, the default), light or both."),
                                     QStringLiteral("dark|light|both"), QStringLiteral("dark"));
    parser.addOptions({output, area, palette});
    // process() ends the program itself for --help and for unknown options, so the code below sees
    // only options that parsed.
    parser.process(application);
    QTextStream err(stderr);
    if (!parser.isSet(output)) {
        err << "--output <folder> is required\n";
        // Usage errors exit with 2, which keeps them apart from the 1 of failed renderings.
        return 2;
    }
    const QString chosen = parser.value(palette);
    QList<ThemePalette> themes;
    for (const ThemePalette& theme : themePalettes()) {
        // "both" takes each theme and a name takes only its own; any other word leaves the list
        // empty and is refused below.
        if (chosen == QLatin1String("both") || chosen == theme.name) {
            themes.append(theme);
        }
    }
    if (themes.isEmpty()) {
        err << "--palette takes dark, light or both\n";
        return 2;
    }
    Rendering total;
    const QDir root(parser.value(output));
    for (const ThemePalette& theme : themes) {
        // The palette is set before renderAreas() creates the samples, so they are built under the
        // theme they are drawn in.
        applyThemePalette(theme.palette);
        // Two themes in one folder would write to the same area folders, hence a folder for each
        // when there are several.
        const QDir folder = themes.size() > 1 ? QDir(root.filePath(theme.name)) : root;
        const Rendering rendering = renderAreas(folder, parser.value(area), err);
        total.rendered += rendering.rendered;
        total.failures += rendering.failures;
    }
    QTextStream(stdout) << total.rendered << " samples rendered to " << root.path() << '\n';
    return total.failures == 0 ? 0 : 1;
}
