/*
 * Maps the steps of the set-up to the pages that show them, and pages to and from their text
 * names. Several steps share a page: the three waiting steps use the progress page, and the four
 * that end in trouble use the error page. The functions keep no state; both page name conversions
 * read one table, so they cannot disagree.
 */
#include "ui/setup/SetupState.h"

namespace {

struct TabName {
    TabViewIdentifier tab;
    const char* raw;
};

// Each page needs exactly one row here: a page without one makes rawValue end the program, and its
// text would not be recognised by tabViewIdentifier.
constexpr TabName tabNames[] = {
    {TabViewIdentifier::intro, "intro"},       {TabViewIdentifier::wifiPairing, "wifiPairing"},
    {TabViewIdentifier::progress, "progress"}, {TabViewIdentifier::accessories, "accessories"},
    {TabViewIdentifier::wifi, "wifi"},         {TabViewIdentifier::finish, "finish"},
    {TabViewIdentifier::error, "error"},
};

} // namespace

TabViewIdentifier SetupStates::tab(SetupState state)
{
    switch (state) {
    case SetupState::intro:
        return TabViewIdentifier::intro;
    case SetupState::wifiPairing:
        return TabViewIdentifier::wifiPairing;
    case SetupState::searchingForAccessories:
    case SetupState::connectingAccessory:
    case SetupState::connectingAccessoryToWifi:
        return TabViewIdentifier::progress;
    case SetupState::accessories:
        return TabViewIdentifier::accessories;
    case SetupState::wifiConfiguration:
        return TabViewIdentifier::wifi;
    case SetupState::finish:
        return TabViewIdentifier::finish;
    case SetupState::bluetoothError:
    case SetupState::noAccessoriesFound:
    case SetupState::failed:
    case SetupState::setupFailed:
        return TabViewIdentifier::error;
    }
    // qFatal does not return, which is why no value follows it.
    qFatal("unknown set-up state %d", static_cast<int>(state));
}

QString SetupStates::rawValue(TabViewIdentifier tab)
{
    for (const TabName& name : tabNames) {
        if (name.tab == tab) {
            return QString::fromLatin1(name.raw);
        }
    }
    qFatal("unknown set-up page %d", static_cast<int>(tab));
}

// The comparison is exact and case-sensitive: "wifi" gives its page, "WiFi" or an empty text gives
// none.
std::optional<TabViewIdentifier> SetupStates::tabViewIdentifier(const QString& rawValue)
{
    for (const TabName& name : tabNames) {
        if (rawValue == QLatin1String(name.raw)) {
            return name.tab;
        }
    }
    return std::nullopt;
}

QString SetupStates::name(SetupState state)
{
    // Indexed by the enum's numeric value, so the order must be that of SetupState: finish is 9
    // and reads the tenth entry. A step added to the enum needs its name at the same position
    // here.
    static const char* const names[] = {
        "intro",       "wifiPairing",         "bluetoothError",    "searchingForAccessories",   "noAccessoriesFound",
        "accessories", "connectingAccessory", "wifiConfiguration", "connectingAccessoryToWifi", "finish",
        "failed",      "setupFailed",
    };
    return QString::fromLatin1(names[static_cast<int>(state)]);
}
