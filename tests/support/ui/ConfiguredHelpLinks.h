#pragma once

#include "ui/presentation/VelbrinLinkHelper.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The help links a test's windows use: under the base address the test configures (none at first), opening an
// article records its address instead of starting the browser.
class ConfiguredHelpLinks final {
public:
    // An address every article opens under.
    static constexpr const char* usable = "https://links.example.test/l/";

    struct Address {
        // None: not configured at all.
        const char* base;
        // Every article opens under it.
        bool opens;
    };
    // The kinds of address a configuration may hold: none, empty, plain http to another computer, another path than
    // the link service's, and a usable one.
    static constexpr Address addresses[] = {{nullptr, false},
                                            {"", false},
                                            {"http://links.example.test/l/", false},
                                            {"https://links.example.test/help/", false},
                                            {usable, true}};

    explicit ConfiguredHelpLinks(const char* base = nullptr) { configure(base); }
    ConfiguredHelpLinks(const ConfiguredHelpLinks&) = delete;
    ConfiguredHelpLinks& operator=(const ConfiguredHelpLinks&) = delete;

    HelpLinks& links() { return m_links; }
    // From now on the links open under this address; none: not configured.
    void configure(const char* base)
    {
        m_links.setBaseAddress(base != nullptr ? std::optional(QString::fromLatin1(base)) : std::nullopt);
    }

    const QList<QUrl>& opened() const { return m_opened; }
    void clearOpened() { m_opened.clear(); }
    // The article the last opening under the usable address reached.
    std::optional<VelbrinLinkHelper> lastOpened() const
    {
        if (m_opened.isEmpty()) {
            return std::nullopt;
        }
        return HelpLinks::fromRawValue(m_opened.last().toString().remove(QString::fromLatin1(usable)));
    }

private:
    QList<QUrl> m_opened;
    HelpLinks m_links{std::nullopt, [this](const QUrl& url) {
                          m_opened.append(url);
                          return true;
                      }};
};
