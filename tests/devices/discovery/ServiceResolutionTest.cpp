#include "devices/dnssd/ServiceResolution.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;
using Phase = ServiceResolution::Phase;

const Clock::TimePoint start{100s};

// A resolution that ended without an address is begun again only once the last began more than the minimum age ago;
// one under way, or one that gave an address, is not begun again by the sweep.
TEST(ServiceResolutionTest, AFailedResolutionIsDueOnlyAfterTheMinimumAge)
{
    ServiceResolution resolution;
    EXPECT_TRUE(resolution.isDue(start)) << "never begun";
    resolution.begin(start);
    EXPECT_EQ(resolution.phase(), Phase::resolving);
    EXPECT_FALSE(resolution.isDue(start + 1h)) << "under way";
    resolution.failed();
    EXPECT_FALSE(resolution.isDue(start + ServiceResolution::minimumAge));
    EXPECT_TRUE(resolution.isComingUp(start + ServiceResolution::minimumAge));
    EXPECT_TRUE(resolution.isDue(start + ServiceResolution::minimumAge + 1ms));
    EXPECT_FALSE(resolution.isComingUp(start + ServiceResolution::minimumAge + 1ms));

    resolution.begin(start + 1min);
    resolution.succeeded();
    EXPECT_FALSE(resolution.isDue(start + 1h)) << "resolved";
    EXPECT_TRUE(resolution.isFollowed());
}

// A resolved service resolved once more stays resolved until that fails; a stop ends only the resolution under way.
TEST(ServiceResolutionTest, AResolvedServiceStaysResolvedWhileResolvingAgain)
{
    const struct {
        const char* what;
        bool resolvedBefore;
        bool fails;
        Phase after;
    } cases[] = {
        {"stopped before any address", false, false, Phase::unresolved},
        {"failed before any address", false, true, Phase::unresolved},
        {"stopped once resolved", true, false, Phase::resolved},
        {"failed once resolved", true, true, Phase::unresolved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceResolution resolution;
        if (c.resolvedBefore) {
            resolution.begin(start);
            resolution.succeeded();
        }
        resolution.begin(start + 1s);
        EXPECT_EQ(resolution.phase(), c.resolvedBefore ? Phase::resolvingAgain : Phase::resolving);
        EXPECT_EQ(resolution.isResolved(), c.resolvedBefore);
        EXPECT_TRUE(resolution.isResolving());
        if (c.fails) {
            resolution.failed();
        } else {
            resolution.stopped();
        }
        EXPECT_EQ(resolution.phase(), c.after);
    }
}

// Forgetting a resolution (the delegate wants the service offered anew) makes it due at once; its TXT record is
// still followed.
TEST(ServiceResolutionTest, AForgottenResolutionIsDueAtOnce)
{
    ServiceResolution resolution;
    resolution.begin(start);
    resolution.succeeded();
    resolution.forget();
    EXPECT_EQ(resolution.phase(), Phase::unresolved);
    EXPECT_FALSE(resolution.lastStart().has_value());
    EXPECT_TRUE(resolution.isDue(start));
    EXPECT_TRUE(resolution.isFollowed());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
