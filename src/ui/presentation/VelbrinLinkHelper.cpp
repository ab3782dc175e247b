/*
 * Maps help articles to text keys and back through one table, and opens an article at the base
 * address followed by its key. Both canOpen() and openLink() go through address(), so a button's
 * visibility and the actual opening follow the same check. The base address is examined again on
 * each call, so a change through setBaseAddress() takes effect at once.
 */
#include "ui/presentation/VelbrinLinkHelper.h"

#include "foundation/logging/Logger.h"
#include "foundation/requests/ServiceAddress.h"

#include <QDesktopServices>
#include <QHashFunctions>

#include <iterator>
#include <utility>

namespace {

struct Key {
    VelbrinLinkHelper article;
    const char* raw;
};

// Every article needs an entry here: rawValue() ends the program for one without a key.
constexpr Key keys[] = {
    {VelbrinLinkHelper::remoteAutoBrightnessHelp, "vldwhelp_remoteautobrightness"},
    {VelbrinLinkHelper::usbMaxBrightnessHelp, "vldhelp_max_brightness_help"},
    {VelbrinLinkHelper::autoSwitchOffAccessoriesHelp, "vldhelp_auto_switch_off_accessories"},
    {VelbrinLinkHelper::noBluetoothDeviceFound, "vldwhelp_nodevicesfound"},
    {VelbrinLinkHelper::bluetoothUnavailable, "vldhelp_bluetooth_unavailable"},
    {VelbrinLinkHelper::noDeviceFound, "vldihelp_nodevicesfound"},
};

} // namespace

size_t qHash(VelbrinLinkHelper article, size_t seed)
{
    return qHash(HelpLinks::rawValue(article), seed);
}

QString HelpLinks::rawValue(VelbrinLinkHelper article)
{
    for (const Key& key : keys) {
        if (key.article == article) {
            return QString::fromLatin1(key.raw);
        }
    }
    qFatal("unknown help article %d", static_cast<int>(article));
}

std::optional<VelbrinLinkHelper> HelpLinks::fromRawValue(const QString& raw)
{
    // The comparison is exact and case-sensitive, so empty or altered text runs through the table
    // and yields no article.
    for (const Key& key : keys) {
        if (raw == QLatin1String(key.raw)) {
            return key.article;
        }
    }
    return std::nullopt;
}

std::optional<QUrl> HelpLinks::address(VelbrinLinkHelper article, const QString& baseAddress)
{
    const QUrl base(baseAddress, QUrl::StrictMode);
    // The key is appended as plain text, so it must land in the path; after a query or fragment it
    // would become part of that instead. With the path "/l/" and the key
    // "vldhelp_bluetooth_unavailable" the path becomes "/l/vldhelp_bluetooth_unavailable".
    if (!ServiceAddress::refusal(base).isEmpty() || !base.path().endsWith(u"/l/") || base.hasQuery() ||
        base.hasFragment()) {
        return std::nullopt;
    }
    const QUrl url(baseAddress + rawValue(article), QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

HelpLinks::HelpLinks(std::optional<QString> baseAddress, Opener opener)
    : m_baseAddress(std::move(baseAddress)), m_opener(std::move(opener))
{
}

bool HelpLinks::canOpen(VelbrinLinkHelper article) const
{
    return m_baseAddress && address(article, *m_baseAddress).has_value();
}

void HelpLinks::openLink(VelbrinLinkHelper article) const
{
    // A missing base address is a normal configuration and stays silent; only an unusable one is
    // logged below.
    if (!m_baseAddress) {
        return;
    }
    const std::optional<QUrl> url = address(article, *m_baseAddress);
    if (!url) {
        LD_LOG(
            Error, UserInterface,
            QStringLiteral("%1: no valid help address under \"%2\"").arg(QStringLiteral("openLink()"), *m_baseAddress));
        return;
    }
    if (m_opener) {
        m_opener(*url);
    } else {
        QDesktopServices::openUrl(*url);
    }
}
