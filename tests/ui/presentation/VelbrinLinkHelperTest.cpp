/*
 * Checks the mapping between help articles, their text keys and the addresses opened for them. An
 * address is the configured base with the article's key appended, and it exists only if the base
 * passes the rules for scheme, host and path. The last test goes through ConfiguredHelpLinks,
 * which records what would be opened, and compares that with what canOpen answers.
 */
#include "ui/presentation/VelbrinLinkHelper.h"

#include "tests/support/ui/ConfiguredHelpLinks.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString base = QString::fromLatin1(ConfiguredHelpLinks::usable);

// C++ cannot walk an enum's values, so a new article has to be added here to be covered by the
// opening test, and to the table of keys below as well.
const VelbrinLinkHelper allArticles[] = {
    VelbrinLinkHelper::remoteAutoBrightnessHelp,     VelbrinLinkHelper::usbMaxBrightnessHelp,
    VelbrinLinkHelper::autoSwitchOffAccessoriesHelp, VelbrinLinkHelper::noBluetoothDeviceFound,
    VelbrinLinkHelper::bluetoothUnavailable,         VelbrinLinkHelper::noDeviceFound,
};

TEST(VelbrinLinkHelperTest, EachArticleHasItsKeyAndComesBackFromIt)
{
    // The keys are written out because they cannot be derived from the enumerator names: their
    // prefixes differ, as in "vldwhelp", "vldhelp" and "vldihelp".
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
        // Keys are case-sensitive; the upper-case form names no article.
        EXPECT_EQ(HelpLinks::fromRawValue(raw.toUpper()), std::nullopt);
        // An article hashes like its key under the same seed.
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
    // Plain http to a loopback host, by any of its names, as every configured service address.
    for (const char* loopback : {"http://localhost/l/", "http://LocalHost/l/", "http://[::1]/l/"}) {
        EXPECT_NE(HelpLinks::address(article, QString::fromLatin1(loopback)), std::nullopt) << loopback;
    }
    // The key is appended as plain text, so the base has to end exactly in "/l/". With "/l" the
    // result would end in "/lvldhelp_auto_switch_off_accessories", and after "?a=b" or "#x" the
    // key would land in the query or fragment. The last entry has a host that merely begins with
    // the loopback address.
    for (const char* bad :
         {"http://links.example.test/l/", "https://links.example.test/", "https://links.example.test/l",
          "ftp://links.example.test/l/", "https:///l/", "", "https://links.example.test/l/?a=b",
          "https://links.example.test/l/#x", "not a url", "http://127.0.0.1.example.test/l/"}) {
        EXPECT_EQ(HelpLinks::address(article, QString::fromLatin1(bad)), std::nullopt) << bad;
    }
}

// What opens is what canOpen() promised, for every article: a help button shown for it never does nothing.
TEST(VelbrinLinkHelperTest, OpensTheConfiguredAddressAndSaysBeforehandWhetherItWill)
{
    for (const ConfiguredHelpLinks::Address& c : ConfiguredHelpLinks::addresses) {
        ConfiguredHelpLinks configured(c.base);
        for (const VelbrinLinkHelper article : allArticles) {
            // Clears what the previous article opened, so the list compared below belongs to this
            // one.
            configured.clearOpened();
            // Called even where canOpen is false, in which case nothing may be opened.
            configured.links().openLink(article);
            EXPECT_EQ(configured.links().canOpen(article), c.opens) << (c.base ? c.base : "(none)");
            // The expected address is built on the usable base, not on c.base, so an entry marked
            // as opening must lead to that same base.
            EXPECT_EQ(configured.opened(),
                      c.opens ? QList<QUrl>{QUrl(base + HelpLinks::rawValue(article))} : QList<QUrl>())
                << (c.base ? c.base : "(none)");
        }
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
