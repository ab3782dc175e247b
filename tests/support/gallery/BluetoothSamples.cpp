/*
 * Describes samples of the Bluetooth setup tile without a subtitle, with one, and with one while
 * pressed; each sample carries a function that builds its widget when called.
 */
#include "tests/support/gallery/Gallery.h"
#include "ui/bluetooth/BluetoothSetupButton.h"
#include "ui/kit/NamedImages.h"

namespace {

GallerySample tile(const QString& name, const std::optional<QString>& subtitle, bool pressed)
{
    // The function can run after tile() has returned, so it holds copies of its values.
    return {name,
            [subtitle, pressed] {
                auto button = std::make_unique<BluetoothSetupButton>();
                button->setText(QStringLiteral("Key Light"));
                button->setIcon(NamedImages::icon(QStringLiteral("checkmark")));
                button->setIconSize(QSize(48, 48));
                button->setSubtitle(subtitle);
                // Gives the pressed look without a click.
                button->setDown(pressed);
                return std::unique_ptr<QWidget>(std::move(button));
            },
            QSize()};
}

} // namespace

QList<GallerySample> bluetoothSamples()
{
    return {
        tile(QStringLiteral("tile"), std::nullopt, false),
        tile(QStringLiteral("tile with subtitle"), QStringLiteral("Set up over Bluetooth"), false),
        tile(QStringLiteral("tile with subtitle pressed"), QStringLiteral("Set up over Bluetooth"), true),
    };
}
