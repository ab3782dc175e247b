#include "tests/support/gallery/Gallery.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "ui/kit/DarkAppearance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

// lumidock-gallery --output <folder> [--area <name>]: renders every sample of every area (or of one) into
// <folder>/<area>/, in the program's dark appearance. Exits 1 when a sample could not be rendered.
int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Help buttons show only under a usable help address: the samples show them.
    const ConfiguredHelpLinks helpLinks;
    QApplication application(argc, argv);
    // The controls as the program shows them.
    DarkAppearance::apply();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the interface's controls in their states to PNG files."));
    parser.addHelpOption();
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("Folder for the images."),
                                    QStringLiteral("folder"));
    const QCommandLineOption area(QStringLiteral("area"), QStringLiteral("Render only this area."),
                                  QStringLiteral("name"));
    parser.addOptions({output, area});
    parser.process(application);
    QTextStream err(stderr);
    if (!parser.isSet(output)) {
        err << "--output <folder> is required\n";
        return 2;
    }
    int failures = 0;
    int rendered = 0;
    for (const GalleryArea& each : galleryAreas()) {
        if (parser.isSet(area) && parser.value(area) != each.name) {
            continue;
        }
        const QString folder = QDir(parser.value(output)).filePath(each.name);
        if (!QDir().mkpath(folder)) {
            err << "cannot create " << folder << '\n';
            return 1;
        }
        for (const GallerySample& sample : each.samples()) {
            const QString error = renderSample(sample, folder);
            if (error.isEmpty()) {
                ++rendered;
            } else {
                err << each.name << ": " << error << '\n';
                ++failures;
            }
        }
    }
    QTextStream(stdout) << rendered << " samples rendered to " << parser.value(output) << '\n';
    return failures == 0 ? 0 : 1;
}
