/*
 * Builds the widgets of the set-up window once, in the constructor: a status line on top, a stack
 * with one page for each tab, and the row of bottom buttons. The page builders store the widgets
 * that change later in members and leave them without content, actions or signal connections;
 * whoever holds this object fills and connects them. After construction the code only switches
 * pages, looks after the keyboard focus and evens out the two tiles. The widgets belong to the
 * window through Qt's parent chain, so the pointers are valid only as long as it lives.
 */
#include "ui/setup/SetupPages.h"

#include "ui/bluetooth/BluetoothSetupButton.h"
#include "ui/kit/NamedImages.h"
#include "ui/kit/TextContext.h"
#include "ui/kit/WindowKeys.h"
#include "ui/setup/SetupImage.h"
#include "ui/setup/SetupPageParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr TextContext tr{"BluetoothSetupWindowController", "Bluetooth set-up window"};

constexpr QSize pageImageSize{64, 64};
constexpr QSize tileIconSize{48, 48};

BluetoothSetupButton* tile(const QString& title, const QString& image)
{
    auto* button = new BluetoothSetupButton;
    button->setText(title);
    button->setIcon(NamedImages::icon(image, button));
    button->setIconSize(tileIconSize);
    return button;
}

// The stretches on both sides share the spare width. The widget gets its parent only when the
// returned row is added to a page's layout, so the row must not be dropped.
QHBoxLayout* centred(QWidget* widget)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}

} // namespace

SetupPages::SetupPages(QWidget& window)
{
    auto* layout = new QVBoxLayout(&window);
    // The status line and the error message carry no accessible name of their own: a screen reader reads a label's
    // name, and that is then the text shown.
    statusLine = SetupPageParts::headline();
    layout->addWidget(statusLine);

    // Created before the pages are built and filled right away, since showTab and
    // keepFocusOnAControl both work through it.
    stack = new QStackedWidget;
    // In the order of TabViewIdentifier: a tab's index is its page's.
    stack->addWidget(introPage());
    stack->addWidget(wifiPairingPage());
    stack->addWidget(progressPage());
    stack->addWidget(accessoriesPage());
    stack->addWidget(wifiPage());
    stack->addWidget(finishPage());
    stack->addWidget(errorPage());
    // The stretch factor gives the spare height to the pages, so the status line and the buttons
    // keep their own height.
    layout->addWidget(stack, 1);

    // The three buttons start without a title, as their titles depend on the step. Back stands
    // apart on the left, Cancel and OK together on the right.
    back = new QPushButton;
    cancel = new QPushButton;
    ok = new QPushButton;
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

// Casts the enumerator straight to an index, so a new tab needs its page added to the stack at the
// same position in the constructor.
void SetupPages::showTab(TabViewIdentifier tab)
{
    stack->setCurrentIndex(static_cast<int>(tab));
}

// Keeps the keyboard usable after a step has changed pages or disabled buttons. It reads the
// current page and the buttons' enabled and visible states, so it must run after those have been
// updated.
void SetupPages::keepFocusOnAControl()
{
    QWidget* const window = stack->window();
    const QWidget* focus = window->focusWidget();
    // Focus stays where it is while its widget can still be used and reached with Tab, so an
    // update in the middle of typing doesn't move it. A widget on a page that is no longer shown
    // fails the visibility test. That test is relative to the window, so it also works before the
    // window itself is on screen.
    if (focus != nullptr && focus->isEnabled() && focus->isVisibleTo(window) &&
        (focus->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
        return;
    }
    QWidget* next = WindowKeys::firstTabStop(*stack->currentWidget());
    // The buttons count only when the page has no tab stop, and the first usable one wins because
    // next is then set. On the progress page with OK disabled and Cancel enabled, Cancel gets the
    // focus.
    for (QPushButton* button : {ok, cancel, back}) {
        if (next == nullptr && button->isEnabled() && button->isVisibleTo(window)) {
            next = button;
        }
    }
    // With every control disabled, as during the Wi-Fi join, there is nowhere to go and the focus
    // is left alone.
    if (next != nullptr) {
        next->setFocus(Qt::OtherFocusReason);
    }
}

// Gives both tiles the larger of the two preferred widths: with hints of 90 and 120 both get at
// least 120. The hints depend on title and font, so it has to be called again when either changes.
void SetupPages::matchTileWidths()
{
    const int width = std::max(bluetoothWay->sizeHint().width(), wifiWay->sizeHint().width());
    for (BluetoothSetupButton* way : {bluetoothWay, wifiWay}) {
        way->setMinimumWidth(width);
    }
}

QWidget* SetupPages::introPage()
{
    auto* page = new QWidget;
    auto* layout = SetupPageParts::pageLayout(page);
    layout->addWidget(SetupPageParts::headline(tr("Add Accessory")));
    layout->addWidget(SetupPageParts::body(tr("Choose how you want to add your accessory to your network.")));
    bluetoothWay = tile(tr("Bluetooth"), QStringLiteral("icon_bluetooth"));
    wifiWay = tile(tr("Wi-Fi"), QStringLiteral("wifi_high"));
    auto* tiles = new QHBoxLayout;
    tiles->addStretch();
    tiles->addWidget(bluetoothWay);
    tiles->addWidget(wifiWay);
    tiles->addStretch();
    layout->addLayout(tiles);
    layout->addStretch();
    return page;
}

QWidget* SetupPages::wifiPairingPage()
{
    auto* page = new QWidget;
    auto* layout = SetupPageParts::pageLayout(page);
    layout->addWidget(SetupPageParts::headline(tr("Pair via Wi-Fi")));
    layout->addWidget(SetupPageParts::body(
        tr("In pairing mode the accessory opens a Wi-Fi network of its own. Join that network with this computer or "
           "a phone and give the accessory the name and password of your Wi-Fi network as its instructions "
           "describe. Once the accessory is on your network, it appears in the list of accessories.")));
    wifiPairingHelp = SetupPageParts::helpButton(tr("Help with pairing via Wi-Fi"));
    revealHiddenAccessories = new QPushButton(tr("Show Hidden Accessories"));
    // Hidden at first like the help button beside it; the window shows it where it offers this.
    revealHiddenAccessories->hide();
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(revealHiddenAccessories);
    row->addWidget(wifiPairingHelp);
    layout->addStretch();
    layout->addLayout(row);
    return page;
}

QWidget* SetupPages::progressPage()
{
    auto* page = new QWidget;
    auto* layout = SetupPageParts::pageLayout(page);
    layout->addStretch();
    progressImage = new SetupImage(pageImageSize);
    progressImage->setImage(QStringLiteral("icon_bluetooth"));
    layout->addLayout(centred(progressImage));
    // Not kept in a member, unlike the error page's indicator, because nothing has to change it
    // later.
    layout->addLayout(centred(SetupPageParts::busyIndicator()));
    layout->addStretch();
    return page;
}

QWidget* SetupPages::accessoriesPage()
{
    auto* page = new QWidget;
    auto* layout = SetupPageParts::pageLayout(page);
    accessories = new QListWidget;
    accessories->setAccessibleName(tr("Accessories"));
    accessories->setIconSize(QSize(24, 24));
    // A single selection, since one light is set up at a time and Identify acts on the selected
    // one.
    accessories->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(accessories, 1);
    identify = new QPushButton(tr("Identify"));
    identify->setToolTip(tr("Makes the selected accessory blink"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(identify);
    layout->addLayout(row);
    return page;
}

QWidget* SetupPages::wifiPage()
{
    auto* page = new QWidget;
    auto* layout = SetupPageParts::pageLayout(page);
    auto* form = new QFormLayout;
    networks = new QComboBox;
    networks->setAccessibleName(tr("Network"));
    form->addRow(tr("Network:"), networks);
    // The label is a widget of its own, kept in a member, so it can be changed along with its
    // field; the same goes for the band's label. The form makes the network's label itself from
    // the text.
    passwordLabel = new QLabel(tr("Password:"));
    password = new QLineEdit;
    // The password is never shown, nor offered to the clipboard.
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName(tr("Password"));
    // A form row made from a finished label doesn't tie it to its field, so the buddy is set by
    // hand here and for the band.
    passwordLabel->setBuddy(password);
    form->addRow(passwordLabel, password);
    advancedSettings = new QCheckBox(tr("Show advanced settings"));
    // The empty label puts the check box into the column of the fields.
    form->addRow(QString(), advancedSettings);
    bandsLabel = new QLabel(tr("Band:"));
    bands = new QComboBox;
    bands->setAccessibleName(tr("Band"));
    bandsLabel->setBuddy(bands);
    form->addRow(bandsLabel, bands);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget* SetupPages::finishPage()
{
    auto* page = new QWidget;
    auto* layout = SetupPageParts::pageLayout(page);
    layout->addStretch();
    finishImage = new SetupImage(pageImageSize);
    finishImage->setImage(QStringLiteral("checkmark"));
    layout->addLayout(centred(finishImage));
    layout->addStretch();
    return page;
}

// One page serves each step that ends in an error, so image, message, indicator and buttons are
// all kept in members and filled from SetupErrorContent.
QWidget* SetupPages::errorPage()
{
    auto* page = new QWidget;
    auto* layout = SetupPageParts::pageLayout(page);
    layout->addStretch();
    // Has no image name yet: it holds its 64 by 64 place and paints nothing until it gets one.
    errorImage = new SetupImage(pageImageSize);
    layout->addLayout(centred(errorImage));
    errorMessage = SetupPageParts::body();
    layout->addWidget(errorMessage);
    errorProgress = SetupPageParts::busyIndicator();
    layout->addLayout(centred(errorProgress));
    // Gets its title with the content; an empty title means the button is to be hidden.
    errorButton = new QPushButton;
    errorHelp = SetupPageParts::helpButton(tr("Help"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(errorButton);
    row->addWidget(errorHelp);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return page;
}
