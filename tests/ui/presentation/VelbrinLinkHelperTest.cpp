#include "ui/presentation/VelbrinLinkHelper.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString base = QStringLiteral("https://links.example.test/l/");

TEST(VelbrinLinkHelperTest, EachArticleHasItsKeyAndComesBackFromIt)
{
    const std::pair<VelbrinLinkHelper, const char*> articles[] = {
        {VelbrinLinkHelper::remoteAutoBrightnessHelp, "vldwhelp_remoteautobrightness"},
        {VelbrinLinkHelper::usbMaxBrightnessHelp, "vldhelp_max_brightness_help"},
        {VelbrinLinkHelper::autoSwitchOffAccessoriesHelp, "vldhelp_auto_switch_off_accessories"},
        {VelbrinLinkHelper::noBluetoothDeviceFound, "vldwhelp_nodevicesfound"},
        {VelbrinLinkHelper::bluetoothUnavailable, "vldhelp_bluetooth_unavailable"},
        {VelbrinLinkHelper::noDeviceFound, "vldihelp_nodevicesfound"},
    };
    for (const auto& [article, key] : articles) {
        const QString raw = QString::fromLatin1(key);
        EXPECT_EQ(HelpLinks::rawValue(article), raw);
        EXPECT_EQ(HelpLinks::fromRawValue(raw), article);
        EXPECT_EQ(HelpLinks::fromRawValue(raw.toUpper()), std::nullopt);
        EXPECT_EQ(qHash(article, 7), qHash(raw, 7));
        EXPECT_EQ(HelpLinks::address(article, base), QUrl(base + raw));
    }
    EXPECT_EQ(HelpLinks::fromRawValue(QString()), std::nullopt);
    QSet<VelbrinLinkHelper> set{VelbrinLinkHelper::noDeviceFound, VelbrinLinkHelper::noDeviceFound};
    EXPECT_EQ(set.size(), 1);
}

TEST(VelbrinLinkHelperTest, OnlyASecureBaseEndingInTheLinkPathGivesAnAddress)
{
    const auto article = VelbrinLinkHelper::autoSwitchOffAccessoriesHelp;
    EXPECT_EQ(HelpLinks::address(article, QStringLiteral("http://127.0.0.1:8080/l/")),
              QUrl(QStringLiteral("http://127.0.0.1:8080/l/vldhelp_auto_switch_off_accessories")));
    for (const char* bad : {"http://links.example.test/l/", "https://links.example.test/",
                            "https://links.example.test/l", "ftp://links.example.test/l/", "https:///l/", "",
                            "https://links.example.test/l/?a=b", "https://links.example.test/l/#x", "not a url"}) {
        EXPECT_EQ(HelpLinks::address(article, QString::fromLatin1(bad)), std::nullopt) << bad;
    }
}

TEST(VelbrinLinkHelperTest, OpensTheConfiguredAddressAndNothingWithoutOne)
{
    QList<QUrl> opened;
    const auto opener = [&opened](const QUrl& url) {
        opened.append(url);
        return true;
    };
    qunsetenv("HELP_LINK_BASE_URL");
    HelpLinks::openLink(VelbrinLinkHelper::noDeviceFound, opener);
    qputenv("HELP_LINK_BASE_URL", "http://links.example.test/l/");
    HelpLinks::openLink(VelbrinLinkHelper::noDeviceFound, opener);
    EXPECT_TRUE(opened.isEmpty());

    qputenv("HELP_LINK_BASE_URL", base.toUtf8());
    HelpLinks::openLink(VelbrinLinkHelper::autoSwitchOffAccessoriesHelp, opener);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(base + QStringLiteral("vldhelp_auto_switch_off_accessories"))});
    qunsetenv("HELP_LINK_BASE_URL");
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
