#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The help articles' base address as the program's configuration gives it, for as long as the object lives: the
// text, or none at all (null). Set in the environment, which hides the configuration file; unset again when the
// object goes. One at a time in a process.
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

    explicit ConfiguredHelpLinks(const char* base = usable)
    {
        if (base != nullptr) {
            qputenv(variable, QByteArray(base));
        } else {
            qunsetenv(variable);
        }
    }
    ~ConfiguredHelpLinks() { qunsetenv(variable); }
    ConfiguredHelpLinks(const ConfiguredHelpLinks&) = delete;
    ConfiguredHelpLinks& operator=(const ConfiguredHelpLinks&) = delete;

private:
    static constexpr const char* variable = "HELP_LINK_BASE_URL";
};
