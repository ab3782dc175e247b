/*
 * Observes dotted property paths over small trees of TestNode and compares the delivered values.
 * An observer delivers once while it is constructed, then whenever a property along its path
 * signals a change, following the objects that are in place at that time. A path that does not
 * resolve is delivered as an invalid QVariant. An object that dies without a change signal is
 * dealt with by a queued call, so tests run settle() before checking that case, or to show that
 * nothing further arrives. The other tests cover faults, malformed paths and the ways an
 * observation ends.
 */
#include "platform/PathObserver.h"
#include "tests/platform/TestNode.h"
#include "tests/platform/VariantHelpers.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

class PathObserverTest : public ::testing::Test {
protected:
    // The caller owns the observer and has to keep the result: dropping it ends the observation.
    // The handler writes to the fixture, which outlives the locals of a test.
    std::unique_ptr<PathObserver> observe(QObject* root, const QString& path)
    {
        return std::make_unique<PathObserver>(root, path, [this](const QVariant& value) { values.append(value); });
    }

    // Runs what was queued, such as the repair after an object died.
    static void settle() { QCoreApplication::sendPostedEvents(); }

    QVariantList values;
};

TEST_F(PathObserverTest, DeliversAtOnceAndOnEveryChangeOfTheLastProperty)
{
    const auto root = makeChain({1, 2, 3});
    const auto observer = observe(root.get(), QStringLiteral("child.child.value"));
    EXPECT_EQ(values, variants({3}));

    root->child()->child()->setValue(4);
    // Setting 4 again signals again, and the observer does not filter equal values, so 4 arrives
    // twice.
    root->child()->child()->setValue(4);
    // Properties off the path are not followed.
    root->setValue(9);
    root->child()->setValue(9);
    EXPECT_EQ(values, variants({3, 4, 4}));
}

// With holderDepth 0 the root's child is replaced, so {20, 30} brings a new middle object and a
// new end, read as 30. With 1 just the end is replaced, and {31} reads as 31.
struct Replacement {
    int holderDepth;
    std::vector<int> newValues;
    int expected;
};

class PathObserverReplacementTest : public PathObserverTest, public ::testing::WithParamInterface<Replacement> {};

TEST_P(PathObserverReplacementTest, FollowsTheNewObjectAndForgetsTheOldOne)
{
    const auto root = makeChain({1, 2, 3});
    const auto observer = observe(root.get(), QStringLiteral("child.child.value"));
    TestNode* holder = GetParam().holderDepth == 0 ? root.get() : root->child();
    const std::unique_ptr<TestNode> old = holder->swapChild(makeChain(GetParam().newValues));
    EXPECT_EQ(values, variants({3, GetParam().expected}));

    // At depth 0 the old part is a chain of two and its end is the child; at depth 1 it is the end
    // itself.
    TestNode* oldLeaf = old->child() != nullptr ? old->child() : old.get();
    oldLeaf->setValue(99);
    // Signals a change on the old holder too, which would bring a third value if the observer were
    // still connected to it.
    old->setChild(makeChain({98}));
    EXPECT_EQ(values.size(), 2);

    root->child()->child()->setValue(50);
    EXPECT_EQ(values, variants({3, GetParam().expected, 50}));
}

INSTANTIATE_TEST_SUITE_P(Depths, PathObserverReplacementTest,
                         ::testing::Values(Replacement{0, {20, 30}, 30}, Replacement{1, {31}, 31}));

TEST_F(PathObserverTest, ReplacementThatDeletesTheOldObjectDeliversOnce)
{
    const auto root = makeChain({1, 2, 3});
    const auto observer = observe(root.get(), QStringLiteral("child.child.value"));
    // The old child dies before childChanged is sent, so the observer meets both a death and a
    // change. The repair queued for the death must not deliver the value a second time, which
    // settle() brings to light.
    root->setChild(makeChain({20, 30}));
    root->child()->setChild(makeChain({40}));
    settle();
    EXPECT_EQ(values, variants({3, 30, 40}));

    root->child()->child()->setValue(41);
    EXPECT_EQ(values, variants({3, 30, 40, 41}));
}

TEST_F(PathObserverTest, NullIntermediateReadsAsInvalidUntilThePathResolves)
{
    const auto root = makeChain({1});
    const auto observer = observe(root.get(), QStringLiteral("child.child.value"));
    root->setChild(makeChain({2}));
    root->child()->setChild(makeChain({3}));
    root->setChild(nullptr);
    settle();
    // The first invalid value is for the missing child, the second for the new child that has no
    // child of its own. An unresolved path is thus delivered again although its reading stays the
    // same. Then 3 resolves, and the null child makes it invalid once more.
    EXPECT_EQ(values, variants({QVariant(), QVariant(), 3, QVariant()}));
}

TEST_F(PathObserverTest, DerivedPropertyFollowsItsInput)
{
    const auto root = makeChain({1, 2});
    const auto observer = observe(root.get(), QStringLiteral("child.doubled"));
    root->child()->setValue(5);
    // One change of value sends both valueChanged and doubledChanged, but just the latter belongs
    // to this path, so 10 arrives once.
    EXPECT_EQ(values, variants({4, 10}));
}

TEST_F(PathObserverTest, ObjectAtTheEndIsDeliveredAsItself)
{
    const auto root = makeChain({1, 2});
    const auto observer = observe(root.get(), QStringLiteral("child"));
    root->setChild(makeChain({3}));
    ASSERT_EQ(values.size(), 2);
    // The variant carries a plain pointer and owns nothing. The first entry points to the deleted
    // child, so just the last may be followed.
    EXPECT_EQ(qvariant_cast<TestNode*>(values.last()), root->child());
    EXPECT_EQ(qvariant_cast<TestNode*>(values.last())->value(), 3);
}

TEST_F(PathObserverTest, PathsThatDoNotResolveReadAsInvalid)
{
    const auto root = makeChain({1, 2});
    // Both names exist, but they hold a number and a text, and neither can lead on to another
    // object.
    for (const auto* path : {"value.value", "name.value"}) {
        SCOPED_TRACE(path);
        values.clear();
        const auto observer = observe(root.get(), QString::fromLatin1(path));
        root->child()->setValue(7);
        EXPECT_EQ(values, variants({QVariant()}));
    }
    values.clear();
    // A constant property has no change signal, yet it is still read once. The loop above left the
    // child at 7, hence "node 7".
    const auto constant = observe(root.get(), QStringLiteral("child.name"));
    EXPECT_EQ(values, variants({QStringLiteral("node 7")}));
}

// Records the faults reported while it exists, in place of the test program's handler.
class FaultRecorder final {
public:
    // The handler is swapped first and the list emptied after it, so each recorder starts with no
    // faults from an earlier one. The list is shared, so recorders should not overlap.
    FaultRecorder() : m_previous(PathObserver::setFaultHandler(&record)) { faults().clear(); }
    ~FaultRecorder() { PathObserver::setFaultHandler(m_previous); }
    // A copy would put the previous handler back a second time, at a moment of its own.
    FaultRecorder(const FaultRecorder&) = delete;
    FaultRecorder& operator=(const FaultRecorder&) = delete;

    static QStringList& faults()
    {
        // The static record() has no recorder object to write to, so the list has to be static as
        // well.
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(const QString& message) { faults().append(message); }

    PathObserver::FaultHandler m_previous;
};

TEST_F(PathObserverTest, APropertyItsObjectLacksIsReportedEachTimeThePathMeetsIt)
{
    struct Case {
        const char* path;
        const char* fault;
    };
    const auto root = makeChain({1, 2});
    for (const Case& c : {Case{"missing", R"("missing" names "missing", which TestNode does not have)"},
                          Case{"child.missing", R"("child.missing" names "missing", which TestNode does not have)"},
                          Case{"missing.value", R"("missing.value" names "missing", which TestNode does not have)"}}) {
        SCOPED_TRACE(c.path);
        const FaultRecorder recorder;
        values.clear();
        const auto observer = observe(root.get(), QString::fromLatin1(c.path));
        EXPECT_EQ(values, variants({QVariant()}));
        // One fault even for "missing.value": resolving ends at the first name that fails, and the
        // rest is not looked at.
        ASSERT_EQ(FaultRecorder::faults().size(), 1);
        EXPECT_EQ(FaultRecorder::faults().first(), QStringLiteral("The observed path ") + QString::fromLatin1(c.fault));
    }

    // A record replaced whole is checked again; a dynamic property counts as one the object has.
    const FaultRecorder recorder;
    const auto observer = observe(root.get(), QStringLiteral("child.missing"));
    root->setChild(makeChain({3}));
    EXPECT_EQ(FaultRecorder::faults().size(), 2);
    auto withProperty = makeChain({6});
    // Set before the node is put in place, as the path is read as soon as childChanged is sent.
    // The count therefore stays at 2: one fault from the start and one from the first replacement.
    withProperty->setProperty("missing", 7);
    root->setChild(std::move(withProperty));
    EXPECT_EQ(FaultRecorder::faults().size(), 2);
    EXPECT_EQ(values.last(), QVariant(7));
}

TEST_F(PathObserverTest, StopEndsDeliveryAlsoFromInsideTheHandler)
{
    const auto root = makeChain({1, 2});
    const auto stopped = observe(root.get(), QStringLiteral("child.value"));
    stopped->stop();

    // The first call comes from inside the constructor, when this is still null, so the handler
    // uses it only from the second call on.
    PathObserver* self = nullptr;
    int calls = 0;
    PathObserver stopsItself(root.get(), QStringLiteral("child.value"), [&](const QVariant&) {
        if (++calls == 2) {
            self->stop();
        }
    });
    self = &stopsItself;

    root->child()->setValue(3);
    root->child()->setValue(4);
    root->setChild(makeChain({5}));
    settle();
    EXPECT_EQ(values, variants({2}));
    EXPECT_EQ(calls, 2);
}

TEST_F(PathObserverTest, OwnerDestructionEndsObservationAlsoFromInsideTheHandler)
{
    const auto root = makeChain({1, 2});
    auto* owner = new QObject;
    int calls = 0;
    // The owner is the observer's parent, so deleting it within the second call destroys the
    // observer while its own handler is running. The QPointer turns null to show that this has
    // happened.
    QPointer<PathObserver> observer = new PathObserver(
        root.get(), QStringLiteral("child.value"),
        [&](const QVariant&) {
            if (++calls == 2) {
                delete owner;
            }
        },
        owner);

    root->child()->setValue(3);
    EXPECT_TRUE(observer.isNull());
    root->child()->setValue(4);
    EXPECT_EQ(calls, 2);

    // Here the owner dies between changes: the 4 delivered at construction stays the only value,
    // and the later 5 is not heard.
    auto owner2 = std::make_unique<QObject>();
    new PathObserver(
        root.get(), QStringLiteral("child.value"), [this](const QVariant& value) { values.append(value); },
        owner2.get());
    owner2.reset();
    root->child()->setValue(5);
    EXPECT_EQ(values, variants({4}));
}

TEST_F(PathObserverTest, RootDestructionEndsObservation)
{
    auto root = makeChain({1, 2, 3});
    const auto observer = observe(root.get(), QStringLiteral("child.child.value"));
    // The observer outlives its root. With nothing left to read from, it stays silent instead of
    // delivering an invalid value, even after the queued calls have run.
    root.reset();
    settle();
    EXPECT_EQ(values, variants({3}));
}

TEST_F(PathObserverTest, ObjectDestroyedWithoutNoticeIsReadAgainOnceDestructionIsOver)
{
    const auto root = makeChain({1});
    auto peer = std::make_unique<TestNode>(5);
    root->setPeer(peer.get());
    const auto observer = observe(root.get(), QStringLiteral("peer.value"));

    // The peer is held weakly and peerChanged is not sent when it dies. Nothing arrives during the
    // destruction itself; the queued repair then finds a null peer and delivers an invalid value.
    peer.reset();
    EXPECT_EQ(values, variants({5}));
    settle();
    EXPECT_EQ(values, variants({5, QVariant()}));

    TestNode next(6);
    // The observer still listens to the root after the repair, so a new peer is picked up and
    // followed: 6, then 7.
    root->setPeer(&next);
    next.setValue(7);
    settle();
    EXPECT_EQ(values, variants({5, QVariant(), 6, 7}));
}

TEST(PathObserverDeathTest, MalformedPathEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestNode root;
    // Covers an empty path and an empty name in the middle, at the front and at the end.
    for (const auto* path : {"", "child..value", ".value", "child."}) {
        EXPECT_DEATH(PathObserver(&root, QString::fromLatin1(path), [](const QVariant&) {}), "path") << path;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
