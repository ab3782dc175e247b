#pragma once

#include "foundation/config/DefaultsKeys.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

// A test fixture whose standard store lives in a temporary file and has every key's default of the keys table
// registered, as the program has after start-up.
class TableDefaultsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        UserDefaults::setStandard(std::make_unique<UserDefaults>(m_folder.filePath(QStringLiteral("test.conf"))));
        QVariantMap registered;
        for (const DefaultsKeyEntry& entry : DefaultsKeys::table()) {
            registered.insert(entry.name, entry.registeredDefault);
        }
        UserDefaults::standard().registerDefaults(registered);
    }
    void TearDown() override { UserDefaults::setStandard(nullptr); }

    QTemporaryDir m_folder;
};
