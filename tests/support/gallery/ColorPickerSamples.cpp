#include "platform/SystemClock.h"
#include "platform/UserDefaults.h"
#include "tests/support/gallery/Gallery.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/colorpicker/LumidockColorWell.h"

#include <QTemporaryDir>

namespace {

// The pickers' modes are read from user defaults of the gallery's own, in a folder gone with the program.
UserDefaults& galleryDefaults()
{
    static QTemporaryDir folder;
    static SystemClock clock;
    static UserDefaults defaults(folder.filePath(QStringLiteral("gallery.conf")), clock);
    return defaults;
}

// A picker of a light whose stored mode is the type, showing the colour; without a light for the unknown type.
GallerySample sample(const QString& name, LumidockColorPicker::PickerType type, const QColor& color,
                     Qt::LayoutDirection direction = Qt::LeftToRight)
{
    return {name,
            [type, color, direction] {
                const QString light = QStringLiteral("GALLERY-%1").arg(static_cast<int>(type));
                galleryDefaults().setValue(QStringLiteral("colorPickerType-") + light, static_cast<int>(type));
                auto picker = std::make_unique<LumidockColorPicker>(galleryDefaults());
                picker->setLayoutDirection(direction);
                picker->resize(239, 80);
                if (type != LumidockColorPicker::PickerType::unknown) {
                    picker->setDeviceIdentifier(light);
                }
                picker->colorWell()->setColor(color);
                picker->setColor(color, false, false);
                return picker;
            },
            QSize(239, 80)};
}

} // namespace

QList<GallerySample> colorPickerSamples()
{
    using Type = LumidockColorPicker::PickerType;
    return {
        sample(QStringLiteral("colour"), Type::rgb, QColor::fromHsvF(0.6f, 0.7f, 1.0f)),
        sample(QStringLiteral("white temperature, warm"), Type::temperature, QColor::fromHsvF(40.0f / 360, 0.3f, 1.0f)),
        sample(QStringLiteral("white temperature, right to left"), Type::temperature,
               QColor::fromHsvF(40.0f / 360, 0.3f, 1.0f), Qt::RightToLeft),
        sample(QStringLiteral("no light yet"), Type::unknown, Qt::red),
    };
}
