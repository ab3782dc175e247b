#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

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

// The program's opener of help articles, which every help button asks: whether its article can be opened (the button
// shows only then, so that no button does nothing) and to open it.
class HelpLinks final {
public:
    // Opens an address; its answer is not awaited.
    using Opener = std::function<bool(const QUrl&)>;

    // Under the configured base address (none: no article opens), in the desktop's browser unless an opener stands in
    // for it (tests).
    explicit HelpLinks(std::optional<QString> baseAddress, Opener opener = {});
    HelpLinks(const HelpLinks&) = delete;
    HelpLinks& operator=(const HelpLinks&) = delete;

    static QString rawValue(VelbrinLinkHelper article);
    // Exactly one of the six keys gives its article; any other text (another case included) none.
    static std::optional<VelbrinLinkHelper> fromRawValue(const QString& key);

    // The article's address under the base address; none unless the base is an absolute https address whose path
    // ends in "/l/" (http only for a loopback host, as for a local test service).
    static std::optional<QUrl> address(VelbrinLinkHelper article, const QString& baseAddress);

    // Whether openLink() opens the article: a base address is configured and gives the article a valid address.
    // Quiet: it logs nothing.
    bool canOpen(VelbrinLinkHelper article) const;

    // Opens the article. Without a configured base address nothing opens; under an unusable one the log says why.
    void openLink(VelbrinLinkHelper article) const;

    // The program keeps the address it was made with; a test tries its windows under several.
    void setBaseAddress(std::optional<QString> baseAddress) { m_baseAddress = std::move(baseAddress); }

private:
    std::optional<QString> m_baseAddress;
    const Opener m_opener;
};
