#include "devices/dnssd/ServiceCap.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {
namespace LUMIDOCK_UNITY_ID {

NetService named(const QString& name)
{
    return NetService(name, QStringLiteral("_vlb._tcp"), QStringLiteral("local"));
}

QStringList names(const std::vector<ServiceCap::Waiting>& waiting)
{
    QStringList result;
    for (const ServiceCap::Waiting& w : waiting) {
        result.append(w.service.name());
    }
    return result;
}

TEST(ServiceCapTest, IsFullAtItsBound)
{
    const ServiceCap cap(3, 10);
    EXPECT_FALSE(cap.isFull(2));
    EXPECT_TRUE(cap.isFull(3));
    EXPECT_TRUE(cap.isFull(4));
}

// Lights seen before wait before the others, each kind in the order it came.
TEST(ServiceCapTest, KnownServicesWaitBeforeTheOthers)
{
    ServiceCap cap(1, 10);
    cap.wait(named(QStringLiteral("New 1")), false);
    cap.wait(named(QStringLiteral("Known 1")), true);
    cap.wait(named(QStringLiteral("New 2")), false);
    cap.wait(named(QStringLiteral("Known 2")), true);
    EXPECT_EQ(names(cap.waiting()), (QStringList{QStringLiteral("Known 1"), QStringLiteral("Known 2"),
                                                 QStringLiteral("New 1"), QStringLiteral("New 2")}));
    EXPECT_TRUE(cap.waiting().front().known);

    EXPECT_EQ(names(cap.takeFirst(3)),
              (QStringList{QStringLiteral("Known 1"), QStringLiteral("Known 2"), QStringLiteral("New 1")}));
    EXPECT_EQ(cap.takeNext()->service.name(), QStringLiteral("New 2"));
    EXPECT_FALSE(cap.takeNext().has_value());
    EXPECT_TRUE(cap.takeFirst(2).empty());
}

// A service waits once, the list is bounded (past it, services are dropped), and one that goes leaves it.
TEST(ServiceCapTest, AServiceWaitsOnceAndTheListIsBounded)
{
    ServiceCap cap(1, 3);
    for (const char* name : {"A", "B", "A", "C", "D"}) {
        cap.wait(named(QString::fromLatin1(name)), false);
    }
    cap.wait(named(QStringLiteral("Known")), true);
    EXPECT_EQ(names(cap.waiting()), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_TRUE(cap.remove(named(QStringLiteral("B"))));
    EXPECT_FALSE(cap.remove(named(QStringLiteral("B"))));
    EXPECT_EQ(cap.waitingCount(), 2U);
}

// The first service that has to wait is worth a line; the next only once the list emptied as places freed, or the
// cap was cleared.
TEST(ServiceCapTest, ALineIsDueForTheFirstToWaitUntilTheListEmptied)
{
    ServiceCap cap(1, 1);
    EXPECT_TRUE(cap.wait(named(QStringLiteral("A")), false));
    EXPECT_FALSE(cap.wait(named(QStringLiteral("B")), false)) << "dropped, and no line";
    cap.rearmLineIfEmpty();
    EXPECT_FALSE(cap.wait(named(QStringLiteral("C")), false)) << "A still waits";

    ASSERT_TRUE(cap.takeNext().has_value());
    EXPECT_FALSE(cap.wait(named(QStringLiteral("D")), false)) << "emptied, but not yet rearmed";
    ASSERT_TRUE(cap.takeNext().has_value());
    cap.rearmLineIfEmpty();
    EXPECT_TRUE(cap.wait(named(QStringLiteral("E")), false));

    cap.clear();
    EXPECT_TRUE(cap.isEmpty());
    EXPECT_TRUE(cap.wait(named(QStringLiteral("F")), true));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
