#pragma once

#include "ui/setup/SetupState.h"

#include <QString>

class BluetoothSetupButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QWidget;
class SetupImage;

// The widgets of the set-up window, made once and laid out: the status line on top, one page per
// TabViewIdentifier in a stack, and the Back, Cancel and OK buttons at the bottom. It holds no state of the set-up;
// the window fills the widgets from it and reacts to them.
struct SetupPages final {
    // Builds everything into the window.
    explicit SetupPages(QWidget& window);

    void showTab(TabViewIdentifier tab);
    // Where the focus is on no control a person can use (the page it was on went, or its button was disabled),
    // moves it to the first control of the page shown, or, on a page without one, to the first button that leads
    // on; a keyboard user would otherwise be left on nothing, and a screen reader say nothing.
    void keepFocusOnAControl();
    // Gives the two tiles of the first page one width, the wider one's, once their texts are set: side by side,
    // tiles of different widths read as choices of different weight.
    void matchTileWidths();

    QLabel* statusLine = nullptr;
    QStackedWidget* stack = nullptr;

    // intro
    BluetoothSetupButton* bluetoothWay = nullptr;
    BluetoothSetupButton* wifiWay = nullptr;
    // wifiPairing
    QPushButton* wifiPairingHelp = nullptr;
    QPushButton* revealHiddenAccessories = nullptr;
    // progress
    SetupImage* progressImage = nullptr;
    // accessories
    QListWidget* accessories = nullptr;
    QPushButton* identify = nullptr;
    // wifi
    QComboBox* networks = nullptr;
    QLabel* passwordLabel = nullptr;
    QLineEdit* password = nullptr;
    QCheckBox* advancedSettings = nullptr;
    QLabel* bandsLabel = nullptr;
    QComboBox* bands = nullptr;
    // finish
    SetupImage* finishImage = nullptr;
    // error
    SetupImage* errorImage = nullptr;
    QLabel* errorMessage = nullptr;
    QProgressBar* errorProgress = nullptr;
    QPushButton* errorButton = nullptr;
    QPushButton* errorHelp = nullptr;

    QPushButton* back = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;

private:
    QWidget* introPage();
    QWidget* wifiPairingPage();
    QWidget* progressPage();
    QWidget* accessoriesPage();
    QWidget* wifiPage();
    QWidget* finishPage();
    QWidget* errorPage();
};
