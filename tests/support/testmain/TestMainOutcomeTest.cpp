// Cases for the test main's own check (see CMakeLists.txt): a run is reported skipped only when every case in it
// skipped.

#include <gtest/gtest.h>

namespace {

TEST(Skipping, SkipsAlways)
{
    GTEST_SKIP() << "skips on purpose";
}

TEST(Passing, PassesAlways)
{
    SUCCEED();
}

} // namespace
