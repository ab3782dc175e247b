#pragma once

#include "foundation/config/DefaultsKeys.h"
#include "foundation/config/Preferences.h"
#include "platform/SystemClock.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <QVariantMap>

// A user-defaults store over a file in a temporary folder of its own, gone with the store: what a test hands to the
// code under test where the program hands its real store. Empty until the test registers or stores values.
class TestDefaultsStore final {
public:
    TestDefaultsStore()
    {
        if (!m_folder.isValid()) {
            qFatal("no temporary folder for a test's user defaults");
        }
    }

    UserDefaults& store() { return m_store; }
    Preferences preferences() { return Preferences(m_store); }

    // Registers every key's default of the keys table, as the program has after start-up.
    void registerTable()
    {
        QVariantMap registered;
        for (const DefaultsKeyEntry& entry : DefaultsKeys::table()) {
            registered.insert(entry.name, entry.registeredDefault);
        }
        m_store.registerDefaults(registered);
    }

private:
    QTemporaryDir m_folder;
    // Saves as the program's store does, a second after a change; a test that looks into the file syncs first.
    SystemClock m_clock;
    UserDefaults m_store{m_folder.filePath(QStringLiteral("test.conf")), m_clock};
};
