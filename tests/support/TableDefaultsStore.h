#pragma once

#include "tests/support/TestDefaultsStore.h"

#include <gtest/gtest.h>

// A test fixture with a store in a temporary file that has every key's default of the keys table registered, as the
// program has after start-up.
class TableDefaultsStore : public ::testing::Test {
protected:
    TableDefaultsStore() { m_defaults.registerTable(); }

    TestDefaultsStore m_defaults;
    Preferences m_preferences = m_defaults.preferences();
};
