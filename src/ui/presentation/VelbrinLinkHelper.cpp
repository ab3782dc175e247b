#include "ui/presentation/VelbrinLinkHelper.h"

#include "foundation/config/Configuration.h"
#include "foundation/logging/Logger.h"

#include <QDesktopServices>
#include <QHashFunctions>
#include <QHostAddress>

#include <iterator>
#include <variant>

namespace {

struct Key {
    VelbrinLinkHelper article;
    const char* raw;
};

constexpr Key keys[] = {
    {VelbrinLinkHelper::remoteAutoBrightnessHelp, "vldwhelp_remoteautobrightness"},
    {VelbrinLinkHelper::usbMaxBrightnessHelp, "vldhelp_max_brightness_help"},
    {VelbrinLinkHelper::autoSwitchOffAccessoriesHelp, "vldhelp_auto_switch_off_accessories"},
    {VelbrinLinkHelper::noBluetoothDeviceFound, "vldwhelp_nodevicesfound"},
    {VelbrinLinkHelper::bluetoothUnavailable, "vldhelp_bluetooth_unavailable"},
    {VelbrinLinkHelper::noDeviceFound, "vldihelp_nodevicesfound"},
};

bool isLoopback(const QString& host)
{
    return host == u"localhost" || QHostAddress(host).isLoopback();
}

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
    const bool secure = base.scheme() == u"https" || (base.scheme() == u"http" && isLoopback(base.host()));
    if (!base.isValid() || !secure || base.host().isEmpty() || !base.path().endsWith(u"/l/") || base.hasQuery() ||
        base.hasFragment()) {
        return std::nullopt;
    }
    const QUrl url(baseAddress + rawValue(article), QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

bool HelpLinks::canOpen(VelbrinLinkHelper article)
{
    const Configuration::Result base = Configuration::value(Configuration::Key::helpLinkBaseURL);
    const QString* text = std::get_if<QString>(&base);
    return text != nullptr && address(article, *text).has_value();
}

void HelpLinks::openLink(VelbrinLinkHelper article, const Opener& opener)
{
    const std::optional<QString> base = Configuration::requiredValue(Configuration::Key::helpLinkBaseURL);
    if (!base) {
        return;
    }
    const std::optional<QUrl> url = address(article, *base);
    if (!url) {
        LD_LOG(Error, UserInterface,
               QStringLiteral("%1: no valid help address under \"%2\"").arg(QStringLiteral("openLink()"), *base));
        return;
    }
    if (opener) {
        opener(*url);
    } else {
        QDesktopServices::openUrl(*url);
    }
}
