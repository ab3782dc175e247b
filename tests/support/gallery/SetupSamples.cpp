/*
 * Builds the gallery's samples of the Bluetooth set-up window. A sample carries a factory, and
 * nothing happens until that factory is called: it then makes a new rig, plays the sample's steps
 * over simulated lights and puts the rig's window inside a widget. Samples share no rig, so the
 * radio state or lights of one cannot reach another. Later pages build on the steps of earlier
 * ones, from found() through prepared() to joining a network.
 */
#include "tests/support/gallery/Gallery.h"
#include "tests/support/setuplight/SetupWindowRig.h"
#include "ui/bluetooth/BluetoothSetupButton.h"
#include "ui/setup/SetupPages.h"

#include <functional>

namespace {

using namespace std::chrono_literals;

// The set-up window brought to one of its pages by the steps a person takes, over the simulated radio, and shown
// inside the sample so that the rig lives as long as the picture needs it.
class SetupWindowPage final : public QWidget {
public:
    explicit SetupWindowPage(const std::function<void(SetupWindowRig&)>& steps)
    {
        // The rig is complete here, as members are initialised before the constructor's body runs.
        // The steps come first, so the window is already on its page when it is fitted into the
        // sample.
        steps(m_rig);
        BluetoothSetupWindowController& window = m_rig.window();
        window.setWindowFlags(Qt::Widget);
        fillSample(*this, window);
    }

private:
    // The lambda is called on the spot, which lets a default member initialiser fill the options
    // field by field. Both callbacks are set but do nothing.
    SetupWindowRig m_rig{[] {
        SetupWindowRig::Options options;
        options.openBluetoothSettings = [] {};
        options.revealHiddenAccessories = [] {};
        // The help buttons show.
        options.helpLinkBase = ConfiguredHelpLinks::usable;
        return options;
    }()};
};

GallerySample page(const QString& name, std::function<void(SetupWindowRig&)> steps)
{
    // The steps are captured by value because the factory outlives this call; each run of it
    // builds another window with a rig of its own.
    return {name, [steps] { return std::unique_ptr<QWidget>(std::make_unique<SetupWindowPage>(steps)); },
            QSize(520, 400)};
}

// Two lights found, the first chosen.
QUuid found(SetupWindowRig& rig)
{
    // The identifier is kept so that the selection names its light and does not depend on the
    // order of the list. Selecting comes after the search that finds the lights.
    const QUuid light = rig.addLight(rig.lightOptions());
    rig.addLight(rig.lightOptions());
    rig.search();
    rig.window().selectDevice(light);
    return light;
}

// Connects the light that found() chose and prepares it, which is all the wifiConfiguration sample
// needs; the samples that join a network start from here.
void prepared(SetupWindowRig& rig)
{
    rig.connectLight(found(rig));
    rig.prepare();
}

} // namespace

QList<GallerySample> setupSamples()
{
    return {
        page(QStringLiteral("intro"), [](SetupWindowRig&) {}),
        page(QStringLiteral("wifiPairing"), [](SetupWindowRig& rig) { rig.window().pages().wifiWay->click(); }),
        page(QStringLiteral("bluetoothError"),
             [](SetupWindowRig& rig) {
                 // The radio goes off before the search starts, so the search meets the error.
                 rig.radio().setState(BluetoothRadio::State::poweredOff);
                 rig.search();
             }),
        page(QStringLiteral("searchingForAccessories"), [](SetupWindowRig& rig) { rig.search(); }),
        page(QStringLiteral("noAccessoriesFound"),
             [](SetupWindowRig& rig) {
                 rig.search();
                 // No light was added, so the search runs out. Advancing by the flow's own timeout
                 // keeps the sample right if that constant changes.
                 rig.advance(BluetoothSetupFlow::searchTimeout);
             }),
        page(QStringLiteral("accessories"), [](SetupWindowRig& rig) { found(rig); }),
        page(QStringLiteral("connectingAccessory"),
             [](SetupWindowRig& rig) {
                 SimulatedSetupLight::Options options = rig.lightOptions();
                 options.scanningReads = 1000;
                 const QUuid light = rig.addLight(options);
                 rig.search();
                 rig.connectLight(light);
             }),
        page(QStringLiteral("wifiConfiguration"), prepared),
        page(QStringLiteral("connectingAccessoryToWifi"),
             [](SetupWindowRig& rig) {
                 prepared(rig);
                 // prepared() returns no identifier, so the light is reached through the window's
                 // first row. Its option has to change before the join begins.
                 rig.radio().light(rig.window().rows().rows().front().identifier).options().joiningReads = 1000;
                 rig.join(QStringLiteral("Home"));
             }),
        page(QStringLiteral("finish"),
             [](SetupWindowRig& rig) {
                 prepared(rig);
                 rig.join(QStringLiteral("Home"));
                 rig.advance(3s);
             }),
        page(QStringLiteral("failed"),
             [](SetupWindowRig& rig) {
                 prepared(rig);
                 rig.join(QStringLiteral("Home"), QStringLiteral("wrong"));
                 rig.advance(3s);
             }),
        page(QStringLiteral("setupFailed"),
             [](SetupWindowRig& rig) {
                 SimulatedSetupLight::Options options = rig.lightOptions();
                 // The fault goes into the options before the light is added. The steps of
                 // prepared() are written out because found() adds lights with the plain options.
                 options.fault = SimulatedSetupLight::Fault::failingScan;
                 const QUuid light = rig.addLight(options);
                 rig.search();
                 rig.connectLight(light);
                 rig.prepare();
             }),
    };
}
