#pragma once

#include <gtest/gtest.h>

// GoogleTest's fixture over a rig, made with each test from the arguments and released when the test ends, before
// the members of a test class derived from it go. A test class that keeps windows or clients over what the rig holds
// lets them go in its own TearDown() before it calls this one.
template <typename Rig, auto... arguments> class RigFixture : public testing::Test {
protected:
    void TearDown() override { m_rig.release(); }

    Rig m_rig{arguments...};
};
