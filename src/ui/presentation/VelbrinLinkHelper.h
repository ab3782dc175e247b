#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The help articles the interface links to, each named by its key on the maker's link-redirect service. An
// article's address is the service's base address (HTTPS, path "/l/", from the configuration value
// "HELP_LINK_BASE_URL") immediately followed by the key.
enum class VelbrinLinkHelper {
    remoteAutoBrightnessHelp,
    usbMaxBrightnessHelp,
    autoSwitchOffAccessoriesHelp,
    noBluetoothDeviceFound,
    bluetoothUnavailable,
    noDeviceFound
};

// Articles hash as their keys do.
size_t qHash(VelbrinLinkHelper article, size_t seed = 0);

class HelpLinks final {
public:
    HelpLinks() = delete;

    static QString rawValue(VelbrinLinkHelper article);
    // Exactly one of the six keys gives its article; any other text (another case included) none.
    static std::optional<VelbrinLinkHelper> fromRawValue(const QString& key);

    // The article's address under the base address; none unless the base is an absolute https address whose path
    // ends in "/l/" (http only for a loopback host, as for a local test service).
    static std::optional<QUrl> address(VelbrinLinkHelper article, const QString& baseAddress);

    // Whether openLink() opens the article: a base address is configured and gives the article a valid address.
    // A help button shows only while this holds, so that no button does nothing. Quiet: it logs nothing.
    static bool canOpen(VelbrinLinkHelper article);

    // Opens the article in the user's browser. Without a configured, valid base address nothing opens and the log
    // says why. The opener stands in for the desktop's in tests; its answer is not awaited.
    using Opener = std::function<bool(const QUrl&)>;
    static void openLink(VelbrinLinkHelper article, const Opener& opener = {});
};
