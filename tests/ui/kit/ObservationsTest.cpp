/*
 * Checks that Observations calls a receiver's function as soon as a path is observed and again
 * when a property on that path changes. The tests build a chain of TestNode objects, register
 * functions of a Recorder against paths from its root, change the chain and compare what the
 * Recorder noted. No test runs the event loop, so the calls have to arrive before the setter
 * returns.
 */
#include "ui/kit/Observations.h"
#include "tests/platform/TestNode.h"

#include <QPointer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Receives what the observations deliver, each function noting its own name.
class Recorder final : public QObject {
    Q_OBJECT

public:
    void valueChanged() { calls.append(QStringLiteral("value")); }
    void doubledChanged() { calls.append(QStringLiteral("doubled")); }
    void childValueIs(const int& value) { values.append(value); }

    QStringList calls;
    QList<int> values;
};

constexpr PropertyPath value{"value"};
constexpr PropertyPath doubled{"doubled"};
constexpr PropertyPath childValue{"child.value"};

TEST(ObservationsTest, CallsEachFunctionAtOnceInOrderThenOnEachChangeOfItsPath)
{
    const auto root = makeChain({1, 2});
    Recorder recorder;
    Observations observations;
    observations.observe(root.get(), value, &recorder, &Recorder::valueChanged);
    // One function on two paths is called once per path, so "doubled" is noted twice at
    // registration.
    observations.observe(root.get(), {doubled, childValue}, &recorder, &Recorder::doubledChanged);
    EXPECT_EQ(recorder.calls,
              (QStringList{QStringLiteral("value"), QStringLiteral("doubled"), QStringLiteral("doubled")}));

    recorder.calls.clear();
    // The root's value feeds both "value" and "doubled", while "child.value" stays as it was: one
    // call for each of the first two.
    root->setValue(3);
    EXPECT_EQ(recorder.calls, (QStringList{QStringLiteral("value"), QStringLiteral("doubled")}));
    recorder.calls.clear();
    root->child()->setValue(4);
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("doubled")});
}

TEST(ObservationsTest, DeliversTheValueAndFollowsARecordReplacedWhole)
{
    const auto root = makeChain({1, 2});
    Recorder recorder;
    Observations observations;
    observations.observe(root.get(), childValue, &recorder, &Recorder::childValueIs);
    // The replaced child is kept alive in old, so that the 9 it is given next could still arrive
    // if it were followed. The expected list has no 9.
    const std::unique_ptr<TestNode> old = root->swapChild(std::make_unique<TestNode>(5));
    old->setValue(9);
    root->child()->setValue(6);
    // A path that no longer resolves delivers the value type's default.
    root->setChild(nullptr);
    EXPECT_EQ(recorder.values, (QList<int>{2, 5, 6, 0}));
}

TEST(ObservationsTest, NothingIsCalledOnceStoppedReplacedOrTheReceiverIsGone)
{
    const auto root = makeChain({1});
    Recorder recorder;
    Observations stopped;
    stopped.observe(root.get(), value, &recorder, &Recorder::valueChanged);
    stopped.stop();
    Observations replaced;
    replaced.observe(root.get(), doubled, &recorder, &Recorder::doubledChanged);
    // Assigning an empty Observations over a filled one has to end what it held, just as stop()
    // does.
    replaced = Observations();
    Observations outlived;
    {
        Recorder gone;
        outlived.observe(root.get(), value, &gone, &Recorder::valueChanged);
    }
    // Registering has already made calls, so they are dropped here; what follows could come from
    // setValue() alone.
    recorder.calls.clear();
    root->setValue(2);
    EXPECT_TRUE(recorder.calls.isEmpty());

    // A null root observes nothing.
    Observations none;
    none.observe(nullptr, value, &recorder, &Recorder::valueChanged);
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST(ObservationsTest, AMisspeltPathFailsTheTest)
{
    const auto root = makeChain({1, 2});
    Recorder recorder;
    Observations observations;
    // The macro passes when the statement causes exactly one non-fatal failure whose message
    // contains this text, so the misspelt name has to be reported once.
    EXPECT_NONFATAL_FAILURE(
        observations.observe(root.get(), PropertyPath("child.valeu"), &recorder, &Recorder::valueChanged),
        "\"child.valeu\" names \"valeu\", which TestNode does not have");
}

#include "ObservationsTest.moc"

} // namespace LUMIDOCK_UNITY_ID
} // namespace
