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
